#!/usr/bin/env bash
# Proves the host's folders include each other without a cycle. Reads every
# `#include "..."` in host/, bench/ and packaging/, draws an edge from the
# including file's folder to the folder of the header it names, prints that
# folder graph and fails, naming the cycle and the files behind each of its
# edges, when there is one. A folder including its own headers is no cycle.
# The optional argument is the directory to scan (the repository by default).
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

# Every host/<folder> is a node; a file under bench/ or packaging/ belongs to
# that top folder. Includes are relative to host/, except a bare file name,
# which stays in the including file's folder.
mapfile -t sources < <(find host bench packaging -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) 2>/dev/null | sort)
edges=$(
  awk '
    match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"/) {
      header = substr($0, RSTART, RLENGTH)
      sub(/^[^"]*"/, "", header); sub(/"$/, "", header)
      n = split(FILENAME, part, "/")
      from = (part[1] == "host" && n > 2) ? part[2] : part[1]
      to = from
      if (index(header, "/") > 0) { split(header, inc, "/"); to = inc[1] }
      if (to != from) print from, to, FILENAME
    }' "${sources[@]}"
)

echo "Include graph between host folders (folder -> folders it includes):"
printf '%s\n' "${sources[@]}" | awk -F/ '{ print ($1 == "host" && NF > 2) ? $2 : $1 }' | sort -u | while read -r folder; do
  targets=$(awk -v f="$folder" '$1 == f { print $2 }' <<<"$edges" | sort -u | paste -sd, - | sed 's/,/, /g')
  printf '  %-9s -> %s\n' "$folder" "${targets:-(nothing)}"
done

# tsort fails on a cycle and lists its members in order, one per line.
if loops=$(awk '{ print $1, $2 }' <<<"$edges" | sort -u | tsort 2>&1 >/dev/null) && [ -z "$loops" ]; then
  echo "No cycle."
  exit 0
fi
# Only the first loop tsort reports is named; mending it reveals the next.
mapfile -t cycle < <(awk '/input contains a loop/ { if (seen++) exit; next } { sub(/^tsort: /, ""); print }' <<<"$loops")
cycle+=("${cycle[0]}")
echo "Include cycle between host folders: $(printf '%s -> ' "${cycle[@]}" | sed 's/ -> $//')" >&2
for ((i = 0; i + 1 < ${#cycle[@]}; i++)); do
  from=${cycle[i]} to=${cycle[i + 1]}
  files=$(awk -v f="$from" -v t="$to" '$1 == f && $2 == t { print $3 }' <<<"$edges" | sort -u | paste -sd' ' -)
  echo "  $from -> $to: $files" >&2
done
exit 1
