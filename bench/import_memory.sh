#!/usr/bin/env bash
# Peak memory of spelltool import on large or endless input: a 20 MB CSV of
# records, the same cut to 16 MB (read whole, refused at record 201), one row of
# seven million cells, and standard input from /dev/zero.
# Usage: bench/import_memory.sh build/spelltool
set -eu
tool=$(realpath "${1:-build/spelltool}")
sample=$(realpath "$(dirname "$0")/../examples/spells.std")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$tool" export "$sample" --format csv >sample.csv
header=$(head -n 1 sample.csv)
row=$(sed -n 2p sample.csv)
{
    echo "$header"
    yes "$row" | head -c 20000000 || true
} >20mb.csv
head -c 16000000 20mb.csv >16mb.csv
{
    echo "$header"
    printf '%s' "$row"
    yes ',7' | head -n 7000000 | tr -d '\n' || true
    echo
} >wide.csv
peak() { # label, then the command; prints its peak resident size
    local label=$1
    shift
    /usr/bin/time -f "%M" -o rss.txt "$@" >/dev/null 2>&1 || true
    printf '%-32s %6d KiB\n' "$label" "$(tail -n 1 rss.txt)"
}
peak "20 MB CSV" "$tool" import 20mb.csv -o out.std
peak "16 MB CSV of records"     "$tool" import 16mb.csv -o out.std
peak "14 MB row of 7 million cells" "$tool" import wide.csv -o out.std
peak "standard input from /dev/zero" sh -c "'$tool' import - -o out.std </dev/zero"
