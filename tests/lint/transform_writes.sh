#!/usr/bin/env bash
# Node caches its world matrix and hears only whole-value writes of local_position,
# local_rotation and local_scale. A write to one component (`local_position.y = 1`,
# `local_scale[0] *= 2`) leaves the cache stale, so no source may contain one.
set -u
top="${1:-$(dirname "$0")/../..}"
pattern='local_(position|rotation|scale)[[:space:]]*(\.[[:space:]]*[xyzw]|\[[^]]*\])[[:space:]]*([-+*/]?=[^=]|\+\+|--)'
hits=$(grep -rnE "$pattern" --include='*.cpp' --include='*.h' \
         "$top/engine" "$top/game" "$top/app" "$top/tests" "$top/bench" | grep -v '/tests/lint/' | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//')
if [ -n "$hits" ]; then
  echo "Writes to one component of a node's transform (assign the whole value instead):"
  echo "$hits"
  exit 1
fi
