#!/bin/sh
# wide_objects.sh NM OBJECT...: of the objects given, those built for a wider
# instruction set (*_avx2.*, *_wide.*) may define no symbol that the linker
# shares between files (weak, unique): the copy it keeps might be the wide one,
# and run where the processor has no such instructions.
nm=$1
shift
status=0
checked=0
for object in "$@"; do
    case $(basename "$object") in
    *_avx2.* | *_wide.*) ;;
    *) continue ;;
    esac
    checked=$((checked + 1))
    shared=$("$nm" --defined-only "$object" | awk '$2 ~ /^[WVu]$/ { print $3 }')
    if [ -n "$shared" ]; then
        echo "$object shares code with other files:" >&2
        echo "$shared" | c++filt >&2
        status=1
    fi
done
if [ "$checked" -eq 0 ]; then
    echo "wide_objects: no wide object among the files given" >&2
    exit 1
fi
echo "wide_objects: $checked objects define nothing shared"
exit $status
