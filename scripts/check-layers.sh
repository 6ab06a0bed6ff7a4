#!/usr/bin/env bash
# Fails when a source file includes from a layer above its own. The run-time
# layer's concerns are ordered too: core < value < state < rows < expr, table
# < the others (files, ui, os, crypto, media and later ones).
set -euo pipefail
cd "$(dirname "$0")/../src"

rank() {  # rank of a folder: a file may include only ranks at or below its own
  case "$1" in
    platform/core) echo 10 ;;
    platform/value) echo 11 ;;
    platform/state) echo 12 ;;
    platform/rows) echo 13 ;;
    platform/expr|platform/table) echo 14 ;;
    platform/*) echo 15 ;;
    db) echo 20 ;;
    demo|foundation) echo 30 ;;
    entry) echo 40 ;;
    query|maintenance) echo 50 ;;
    launcher) echo 60 ;;
    *) echo 99 ;;
  esac
}

folder_of() {  # platform/<concern> or the top folder
  case "$1" in
    platform/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
  esac
}

bad=0
while IFS= read -r file; do
  own="$(folder_of "$file")"
  own_rank="$(rank "$own")"
  while IFS= read -r included; do
    [[ -e "$included" ]] || continue  # not one of ours
    theirs="$(folder_of "$included")"
    [[ "$theirs" == "$own" ]] && continue
    their_rank="$(rank "$theirs")"
    if (( their_rank > own_rank )); then
      echo "$file includes $included (from $theirs, above $own)"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit "$bad"
