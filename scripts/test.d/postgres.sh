# Sourced by scripts/test.sh: starts a throw-away PostgreSQL cluster on a private socket for the tests
# and stops it when the test run ends. Tests find it through YC_TEST_PG_CONNINFO.
yc_pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -n "$yc_pg_bin" ] && [ -z "${YC_TEST_PG_CONNINFO:-}" ]; then
  yc_pg_dir=$(mktemp -d /tmp/yc-pg.XXXXXX)
  chown postgres: "$yc_pg_dir"
  yc_pg_port=55432
  if su postgres -s /bin/sh -c "'$yc_pg_bin/initdb' -D '$yc_pg_dir/data' -A trust -U postgres -E UTF8 --locale=C.UTF-8" >"$yc_pg_dir/initdb.log" 2>&1 &&
     su postgres -s /bin/sh -c "'$yc_pg_bin/pg_ctl' -D '$yc_pg_dir/data' -l '$yc_pg_dir/server.log' -w -o \"-k $yc_pg_dir -p $yc_pg_port -c listen_addresses=''\" start" >/dev/null 2>&1; then
    export YC_TEST_PG_CONNINFO="host=$yc_pg_dir port=$yc_pg_port user=postgres dbname=postgres"
    trap "su postgres -s /bin/sh -c \"'$yc_pg_bin/pg_ctl' -D '$yc_pg_dir/data' -m fast stop\" >/dev/null 2>&1; rm -rf '$yc_pg_dir'" EXIT
    echo "PostgreSQL test server: $YC_TEST_PG_CONNINFO"
  else
    echo "PostgreSQL test server could not start; its tests will skip"; cat "$yc_pg_dir"/*.log 2>/dev/null | tail -n 20
  fi
fi
