#!/usr/bin/env bash
# No function of the project is defined in two of the program's files: each
# part of the program is linked into one shared object (or the executable),
# and every other file uses that one, so no state of it exists twice.
# Arguments: the files that must be checked, then the folder of the
# program's private libraries, whose every file is checked as well.
#
# Counted are the functions with a symbol of their own (nm's T and t);
# inline functions and templates that several files may each emit (nm's W)
# are left out, as are the C++ library's, CLI11's and Highway's, a file's
# own internal functions and the start-up code every file has.
set -euo pipefail

folder=${!#}
files=("${@:1:$#-1}")
while IFS= read -r -d '' f; do
    files+=("$f")
done < <(find "$folder" -type f -print0)

foreign='^(_ZZ?N?K?(St|9__gnu_cxx|3CLI|3hwy)|_ZSt|_ZL|_ZZL|.*_GLOBAL__N_|_GLOBAL__|_init$|_fini$|frame_dummy$|register_tm_clones$|deregister_tm_clones$|__do_global_dtors_aux$|_start$)'
defined=$(for f in "${files[@]}"; do
    # A function's cold and specialised copies are the function.
    nm --defined-only "$f" | awk '$2 == "T" || $2 == "t" { print $3 }' \
        | sed -E 's/\.(cold|isra|part|constprop|lto_priv)(\.[0-9]+)?//g' | grep -Ev "$foreign" | sort -u \
        | sed "s|^|$f |"
done)
twice=$(awk '{ print $2 }' <<<"$defined" | sort | uniq -d)
status=0
if [ -n "$twice" ]; then
    while IFS= read -r symbol; do
        where=$(awk -v s="$symbol" '$2 == s { print $1 }' <<<"$defined" | tr '\n' ' ')
        echo "$(c++filt "$symbol") is defined in $where" >&2
    done <<<"$twice"
    status=1
fi
echo "checked ${#files[@]} files"
exit $status
