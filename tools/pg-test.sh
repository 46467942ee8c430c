#!/usr/bin/env bash
# A throw-away PostgreSQL for the server's tests, kept under the build tree.
#   tools/pg-test.sh start [BUILD_DIR]   creates (first time) and starts it on a free 127.0.0.1 port
#   tools/pg-test.sh stop  [BUILD_DIR]   stops it
# The connection URL is written to BUILD_DIR/pg/url (BUILD_DIR defaults to build/release); the
# server tests read it from there. As root the cluster runs as the user "postgres".
set -euo pipefail

cmd=${1:-}
build=${2:-build/release}
case "$cmd" in start | stop) ;; *)
  echo "usage: $0 start|stop [BUILD_DIR]" >&2
  exit 2
  ;;
esac

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
  echo "pg-test: no PostgreSQL server found (install the Debian package postgresql)" >&2
  exit 1
fi

mkdir -p "$build"
pg=$(cd "$build" && pwd)/pg
data=$pg/data
as=()
if [[ $(id -u) -eq 0 ]]; then as=(runuser -u postgres --); fi

if [[ $cmd == stop ]]; then
  if [[ -f $data/postmaster.pid ]]; then "${as[@]}" "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null; fi
  rm -f "$pg/url"
  exit 0
fi

mkdir -p "$pg"
if [[ ${#as[@]} -gt 0 ]]; then chown postgres "$pg"; fi
if [[ ! -f $data/PG_VERSION ]]; then
  "${as[@]}" "$bin/initdb" -D "$data" -U postgres -A trust --no-sync >/dev/null
fi
if [[ -f $data/postmaster.pid ]] && "${as[@]}" "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
  cat "$pg/url"
  exit 0
fi
# A free port: the kernel picks one for a socket that is closed again at once.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as[@]}" "$bin/pg_ctl" -D "$data" -l "$pg/log" -w \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$pg -c fsync=on" start >/dev/null
url="postgresql://postgres@127.0.0.1:$port/postgres"
echo "$url" >"$pg/url"
echo "$url"
