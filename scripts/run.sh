#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/run" -DYC_BUILD_TESTS=OFF
exec "$root/scripts/start.sh" "$root/build/run" "$@"
