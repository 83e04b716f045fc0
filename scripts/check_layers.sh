#!/usr/bin/env bash
# Fails when a source file includes a header from a floor above its own.
# Floors, bottom to top; tests, benchmarks, fuzz targets and the forge may
# include anything.
set -euo pipefail
cd "$(dirname "$0")/.."
floors=(platform common sound widgets garden saves screens gallery shell)
declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done

status=0
for dir in "${floors[@]}"; do
  [ -d "$dir" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
    [ -n "${level[$target]+x}" ] || continue
    if (( level[$target] > level[$dir] )); then
      echo "upward include: $hit"
      status=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s+"[^/"]+/' --include='*.h' --include='*.cpp' "$dir" || true)
done
exit $status
