#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root as dpkg would
# install it, and runs the program from there: it must find its kits and its
# add-on inside that root, not in the build tree.
# Usage: package_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
export JOBS=${JOBS:-4}

deb=$("$source_dir/scripts/package.sh" "$scratch/build" | tail -n 1)
root="$scratch/root"
rm -rf "$root" && mkdir -p "$root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/moteswarm"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
private="$root/usr/lib/$multiarch/moteswarm"
fail() { echo "package test: $*" >&2; exit 1; }

parts=("$private/libmoteswarm-window.so" "$private/libmoteswarm-encoders.so")
for f in "$private/add-ons/Moteswarm" "$private/libmoteswarm-kits.so.0" "$private/libmoteswarm-core.so.0" "${parts[@]}" \
    "$root/usr/share/man/man1/moteswarm.1.gz" "$root/usr/share/bash-completion/completions/moteswarm" \
    "$root/usr/share/doc/moteswarm/copyright" "$root/usr/share/xscreensaver/config/moteswarm.xml" \
    "$root/usr/share/applications/screensavers/moteswarm.desktop"; do
    [ -e "$f" ] || fail "$f is not in the package"
done
# Where MATE's screen saver, and XScreenSaver and xsecurelock too, look for hacks.
[ "$(readlink "$root/usr/libexec/xscreensaver/moteswarm")" = ../../bin/moteswarm ] \
    || fail "no link to the program in /usr/libexec/xscreensaver"
# Nothing for other programs to link in the linker's directories.
if ls "$root/usr/lib/$multiarch"/*.so* >/dev/null 2>&1; then
    fail "a shared library in the public library directory"
fi
file -L "$program" "$private/add-ons/Moteswarm" "$private/libmoteswarm-kits.so.0" "$private/libmoteswarm-core.so.0" \
    "${parts[@]}" | grep -v ', stripped' \
    && fail "not stripped"

# Captured first: grep -q closing a pipe early would fail the pipeline under pipefail.
help=$("$program" --help)
version=$("$program" --version)
grep -q 'render' <<<"$help" || fail "--help names no render command"
grep -q '^moteswarm [0-9]' <<<"$version" || fail "--version gives no version"

home="$scratch/home"
rm -rf "$home" && mkdir -p "$home"
# The dynamic loader names each object it initialises: the kits, the core,
# the add-on and the encoders' part must come from the package's private
# directory.
HOME=$home XDG_CONFIG_HOME=$home/config LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/loads" \
    "$program" render --size 64x48 --frames 40 --seed 1 --png "$scratch/frame.png" \
    || fail "render failed"
[ -s "$scratch/frame.png" ] || fail "render wrote no PNG"
inits=$(sed -n 's/.*calling init: //p' "$scratch"/loads.*)
rm -f "$scratch"/loads.*
for object in libmoteswarm-kits.so.0 libmoteswarm-core.so.0 add-ons/Moteswarm libmoteswarm-encoders.so; do
    loaded=$(grep "/${object##*/}\$" <<<"$inits" | head -n 1) || true
    [ -n "$loaded" ] || fail "$object was never loaded"
    [ "$(realpath "$loaded")" = "$(realpath "$private/$object")" ] \
        || fail "$object was loaded from $loaded, not from the package"
done
echo "package test: $deb installs and runs"
