#!/usr/bin/env bash
# The manual page and the bash completion cover every command and option that
# the program's --help lists, and every pixel format; the page formats without
# a warning and the completion completes.
# Usage: docs_test.sh PROGRAM MANUAL_PAGE COMPLETION
set -euo pipefail
program=$1
page=$2
completion=$3
failures=0
fail() { echo "docs test: $*" >&2; failures=$((failures + 1)); }

commands=$("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "no commands in --help"
formats=$("$program" render --help | grep -o 'rgba\?[0-9][0-9]' | sort -u)
[ -n "$formats" ] || fail "no pixel formats in render --help"

# The options of a command, as its --help lists them.
options_of() {
    "$program" "$@" --help | grep '^  -' | cut -c1-28 | grep -o -- '--[a-z][a-z-]*'
}

# roff writes a hyphen in an option as \-.
in_page() { grep -qF -- "$(sed 's/-/\\-/g' <<<"$1")" "$page"; }

# What the completion offers for the words, the last being completed.
complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _moteswarm; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}

# Captured first: grep -q closing a pipe early would fail the pipeline under pipefail.
offered_commands=$(complete_words moteswarm "")
for command in $commands; do
    grep -q "^\.B $command\$" "$page" || fail "the manual page has no command $command"
    grep -qx "$command" <<<"$offered_commands" || fail "the completion offers no command $command"
    offered=$(complete_words moteswarm "$command" --)
    for option in $(options_of "$command"); do
        in_page "$option" || fail "the manual page has no $command $option"
        grep -qx -- "$option" <<<"$offered" || fail "the completion offers no $command $option"
    done
done
offered=$(complete_words moteswarm --)
for option in $(options_of); do
    in_page "$option" || fail "the manual page has no $option"
    grep -qx -- "$option" <<<"$offered" || fail "the completion offers no $option"
done

offered=$(complete_words moteswarm render --format "")
for format in $formats; do
    grep -qx "$format" <<<"$offered" || fail "the completion offers no format $format"
    grep -qF ".BR $format" "$page" || grep -qF ".B $format" "$page" || fail "the manual page has no format $format"
done

for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?\$" "$page" || fail "the manual page has no $section section"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"

[ "$failures" -eq 0 ] || exit 1
echo "docs test: the manual page and the completion cover $(wc -w <<<"$commands") commands"
