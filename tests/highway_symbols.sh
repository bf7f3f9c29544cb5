#!/usr/bin/env bash
# No file of the program exports or imports a function of Highway's runtime:
# each object that dispatches keeps its own copy hidden, so that no object
# reaches into another's (the top CMakeLists.txt). Arguments: the files that
# must be checked, then the folder of the program's private libraries, whose
# every file is checked as well.
set -euo pipefail

folder=${!#}
files=("${@:1:$#-1}")
while IFS= read -r -d '' f; do
    files+=("$f")
done < <(find "$folder" -type f -print0)

status=0
for f in "${files[@]}"; do
    symbols=$(nm -D -C "$f")
    if grep 'hwy::' <<<"$symbols"; then
        echo "$f: Highway's symbols in its dynamic table" >&2
        status=1
    fi
done
echo "checked ${#files[@]} files"
exit $status
