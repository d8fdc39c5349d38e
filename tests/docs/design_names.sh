#!/usr/bin/env bash
# design_names.sh - fails when the design picture's source names a file, a
# directory or a name in the code that the code no longer has, and when
# docs/design.md leaves a source file of src/ or web/ unnamed.
#
#   tests/docs/design_names.sh SOURCE-DIRECTORY
#
# From the labels of docs/design.dot it takes each file name (a word with
# an extension of the code's), each directory (a word ending in "/") and
# each name of the code: a word with an underscore, a lower-case letter
# followed by a capital (camelCase), or a "(" after it. A file or directory
# must exist; a name must occur as a whole word in src/, web/ or headless/.
# docs/design.md must name every file of src/ and web/ (but the icons), by
# its name or its path.
set -euo pipefail
cd "$1"

labels=$(grep -o 'label="[^"]*"' docs/design.dot | sed 's/^label="//; s/"$//; s/\\n/ /g')
missing=0
miss() {
    echo "docs/design.dot names $1, which the code no longer has" >&2
    missing=1
}

files=$(grep -oE '[A-Za-z0-9_/-]+\.(cpp|h|js|mjs|sh|html|cmake|in)\b' <<<"$labels" | sort -u || true)
for file in $files; do
    if [[ $file == */* ]]; then
        [ -f "$file" ] || miss "the file $file"
    elif [ -z "$(find src web headless tools tests -name node_modules -prune -o -name "$file" -print -quit)" ]; then
        miss "the file $file"
    fi
done

# The rest, without the file names, for directories and names.
rest=$labels
for file in $files; do rest=${rest//$file/}; done
for directory in $(grep -oE '(^|[ (])[a-z]+(/[a-z]+)*/' <<<"$rest" | tr -d ' (' | sort -u || true); do
    [ -d "$directory" ] || miss "the directory $directory"
done
names=$(grep -oE '[A-Za-z_][A-Za-z0-9_]*(\()?' <<<"$rest" |
        grep -E '_|[a-z][A-Z]|\($' | tr -d '(' | sort -u || true)
for name in $names; do
    grep -rqw --exclude-dir=node_modules -- "$name" src web headless || miss "$name"
done
for file in $(git ls-files src web 2>/dev/null || find src web -type f); do
    case $file in web/icons/*) continue ;; esac
    grep -qw -- "$(basename "$file")" docs/design.md ||
        { echo "docs/design.md does not name $file" >&2; missing=1; }
done
[ "$missing" = 0 ] && echo "design_names: every file, directory and name docs/design.dot gives is in the code," \
    "and docs/design.md names every file of src/ and web/"
exit "$missing"
