#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, server, headless windows, bounded fuzzing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
for hook in "$root"/scripts/test.d/*.sh; do
  [ -e "$hook" ] && source "$hook"
done
"$root/scripts/build.sh" "$root/build/test"
export QT_QPA_PLATFORM=offscreen
status=0
(cd "$root/build/test" && ctest --output-on-failure --timeout 600 -j "$(nproc)") || status=1
"$root/scripts/fuzz.sh" "$root/build/fuzz" || status=1
exit $status
