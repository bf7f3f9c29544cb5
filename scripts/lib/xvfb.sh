# Sourced by the scripts: an X server of the script's own.
# xvfb_start WxHxD starts Xvfb on a display it picks itself (-displayfd) and
# sets DISPLAY and XVFB_PID; xvfb_stop ends it by that pid.
xvfb_start() {
    local screen=$1 fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$fd_file" ]; then
        echo "Xvfb did not start" >&2
        kill "$XVFB_PID" 2>/dev/null || true
        rm -f "$fd_file"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$fd_file" | tr -d '[:space:]')"
    export DISPLAY XVFB_PID
    rm -f "$fd_file"
}

xvfb_stop() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        unset XVFB_PID
    fi
}

# cpu_seconds PID: user + system CPU time of a live process so far.
cpu_seconds() {
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$1/stat"
}
