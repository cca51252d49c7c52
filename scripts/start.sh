#!/usr/bin/env bash
# Starts the built programs: scripts/start.sh BUILD_DIR
# Runs yanchuan-server on a local data folder (YC_DATA_DIR, default build/run-data; port YC_PORT, default 6050),
# creates the demo account set "Demo_Test" when it is missing, then opens the client. Without a display the
# server keeps running until Ctrl+C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
server="$bin/src/appserver/yanchuan-server"
tool="$bin/src/cli/yanchuan-tool"
client="$bin/src/shell/yanchuan"
data=${YC_DATA_DIR:-"$root/build/run-data"}
port=${YC_PORT:-6050}   # 605 needs root to bind
umask 077   # server.ini and the data folder hold secrets
mkdir -p "$data/server" "$data/client"

# A one-time administrator password creates the demo account set; only its hash is kept, in server.ini.
admin=""
if ! grep -q '^AdminPasswordHash=' "$data/server/server.ini" 2>/dev/null; then
  admin=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '[Server]\nAdminPasswordHash="%s"\n' "$(printf '%s' "$admin" | "$server" hash-password)" >> "$data/server/server.ini"
fi

"$server" --data-dir "$data/server" --port "$port" >>"$data/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  "$tool" call --port "$port" GetVersionNo >/dev/null 2>&1 && break
  kill -0 "$server_pid" 2>/dev/null || { echo "yanchuan-server did not start; see $data/server.log" >&2; exit 1; }
  sleep 0.2
done
echo "yanchuan-server: 127.0.0.1:$port, data in $data/server (log: $data/server.log)"

if ! "$tool" call --port "$port" ServerCheckDatabase Demo_Test "" 0 | grep -q '"result": *""'; then
  if [ -z "$admin" ]; then
    echo "the demo account set is missing and no administrator password is at hand: remove $data to start afresh" >&2
  else
    "$tool" call --port "$port" ServerCreateUserDatabase3 "$admin" Demo_Test "" demo run.sh >/dev/null
    echo "created the demo account set Demo_Test (no password; employees admin, sales, stock and finance with the server's InitialEmployeePassword, empty unless server.ini sets it)"
  fi
fi

# A first start names the demo account set in the client's account-set box (an earlier choice, even an empty one, is kept).
config="$data/client/Config.ini"
if ! grep -q '^DatabaseName=' "$config" 2>/dev/null; then
  printf '[Database]\nDatabaseName=Demo_Test\n' >> "$config"
fi

if [ -n "${DISPLAY:-}" ]; then
  "$client" --host 127.0.0.1 --port "$port" --data "$data/client"
else
  echo "no display: the client cannot open here. The server keeps running; press Ctrl+C to stop."
  wait "$server_pid"
fi
