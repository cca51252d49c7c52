#!/usr/bin/env bash
# Starts the built programs: scripts/start.sh BUILD_DIR.
# Until the server and the client land, this demonstrates the packet tool on a sample table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$1
out=$(mktemp -d)
"$bin/src/cli/yanchuan-tool" packet encode "$root/docs/examples/goods.json" "$out/goods.packet" --wrap
"$bin/src/cli/yanchuan-tool" packet decode "$out/goods.packet"
