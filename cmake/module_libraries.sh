#!/bin/sh
# Writes MODULE.libs beside MODULE: the shared libraries it needs, by name, each after those it
# needs (the dynamic loader's own order, reversed), for the program to open ahead of the module
# one at a time. Where the loader cannot list them the file is empty: the module then opens
# them all at once, as it would without the list.
module="$1"
list="$module.libs"
if ldd "$module" >"$list.ldd" 2>/dev/null; then
    awk '$2 == "=>" && $3 ~ /^\// { print $1 }' "$list.ldd" | tac >"$list"
else
    : >"$list"
fi
rm -f "$list.ldd"
