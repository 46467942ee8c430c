#!/usr/bin/env bash
# A cloud server of the game's own on this machine, for playing and for the cloud check.
#   tools/local-server.sh start SERVER DATA   starts SERVER (the aerodrome-server binary) on a free
#                                             127.0.0.1 port with its data in DATA; prints the
#                                             "host:port" the game should use
#   tools/local-server.sh stop DATA           stops the server started with that DATA
# DATA also gets trust.pem: the system's certificate authorities and the server's own
# certificate, so the game trusts both the local server and the rest of the web.
set -euo pipefail

cmd="${1:-}"
case "$cmd" in
  start)
    server="${2:?usage: local-server.sh start SERVER DATA}"
    data="${3:?usage: local-server.sh start SERVER DATA}"
    mkdir -p "$data"
    rm -f "$data/port" "$data/port.tmp"
    if [ -f "$data/server.pid" ] && kill -0 "$(cat "$data/server.pid")" 2>/dev/null; then
      kill "$(cat "$data/server.pid")" 2>/dev/null || true
    fi
    "$server" --listen 127.0.0.1:0 --port-file "$data/port" --data "$data" >>"$data/server.log" 2>&1 &
    echo $! >"$data/server.pid"
    for _ in $(seq 1 300); do
      [ -s "$data/port" ] && break
      if ! kill -0 "$(cat "$data/server.pid")" 2>/dev/null; then
        echo "local-server: the server stopped; its log:" >&2
        tail -n 20 "$data/server.log" >&2
        exit 1
      fi
      sleep 0.05
    done
    if [ ! -s "$data/port" ]; then
      echo "local-server: the server did not start listening within 15 s" >&2
      exit 1
    fi
    {
      for ca in /etc/ssl/certs/ca-certificates.crt /etc/pki/tls/certs/ca-bundle.crt; do
        if [ -r "$ca" ]; then
          cat "$ca"
          break
        fi
      done
      cat "$data/cert.pem"
    } >"$data/trust.pem.tmp"
    mv "$data/trust.pem.tmp" "$data/trust.pem"
    echo "127.0.0.1:$(cat "$data/port")"
    ;;
  stop)
    data="${2:?usage: local-server.sh stop DATA}"
    if [ -f "$data/server.pid" ]; then
      pid="$(cat "$data/server.pid")"
      if kill "$pid" 2>/dev/null; then
        for _ in $(seq 1 100); do
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.05
        done
      fi
      rm -f "$data/server.pid"
    fi
    ;;
  *)
    echo "usage: local-server.sh start SERVER DATA | stop DATA" >&2
    exit 2
    ;;
esac
