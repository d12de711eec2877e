#!/usr/bin/env bash
# The bash completion of spelltool: commands, options and file names.
# Usage: completion_test.sh COMPLETION_FILE
set -u
source "$1" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch spells.std "my spells.std" mods.json
mkdir sub

failed=0
# expect "WORDS" "EXPECTED": the completions of the last word of WORDS (a
# trailing space starts a new one), sorted and joined with "|".
expect() {
    local line=$1 wanted=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _spelltool
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: '$line' gave '$got', expected '$wanted'"
        failed=1
    fi
}

expect "spelltool " "--help|--version|check|diff|export|help|import|list|merge|set|show"
expect "spelltool ex" "export"
expect "spelltool --v" "--version"
expect "spelltool list s" "spells.std|sub"
expect "spelltool list m" "mods.json|my spells.std"
expect "spelltool list --" "--help"
expect "spelltool diff spells.std s" "spells.std|sub"
expect "spelltool show spells.std " ""
expect "spelltool show s" "spells.std|sub"
expect "spelltool export spells.std --f" "--format"
expect "spelltool export spells.std --format " "csv|json"
expect "spelltool export spells.std --format json -o sp" "spells.std"
expect "spelltool import mods.json --output s" "spells.std|sub"
expect "spelltool import mods.json -" "--check|--format|--help|--output|-o"
expect "spelltool export spells.std -" "--format|--help|--output|-o"
expect "spelltool help " "check|diff|export|help|import|list|merge|set|show"
expect "spelltool help list " ""
expect "spelltool diff a.std b.std --" "--by-position|--format|--help"
expect "spelltool diff a.std b.std --format " "json|text"
expect "spelltool check spells.std --format " "json|text"
expect "spelltool merge spells.std spells.std spells.std --p" "--prefer"
expect "spelltool merge spells.std spells.std spells.std --prefer " "ours|theirs"
expect "spelltool merge spells.std spells.std spells.std -o s" "spells.std|sub"
expect "spelltool set spells.std -" "--dry-run|--help|--output|--where|-o"
expect "spelltool set spells.std --where " ""
expect "spelltool set spells.std --where element=Fire s" "spells.std|sub"

if [[ $failed -eq 0 ]]; then
    echo "spelltool completion: all cases passed"
fi
exit $failed
