#!/usr/bin/env bash
# The game's cloud check against a server of its own: BUILD holds aerodrome and aerodrome-server.
set -euo pipefail
build="${1:?usage: cloud-check-test.sh BUILD}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap '"$here/local-server.sh" stop "$work/server"; rm -rf "$work"' EXIT
host="$("$here/local-server.sh" start "$build/aerodrome-server" "$work/server")"
mkdir -p "$work/game"
set +e
out="$(AERODROME_DATA_DIR="$work/game" AERODROME_CLOUD_HOST="$host" AERODROME_CA_FILE="$work/server/trust.pem" \
  "$build/aerodrome" --headless --cloud-check 2>&1)"
rc=$?
set -e
echo "$out"
grep -q "^Cloud check: register ok, store ok, load ok, login ok$" <<<"$out" || {
  echo "cloud-check-test: the check did not pass (exit $rc); the server's log:" >&2
  cat "$work/server/server.log" >&2
  exit 1
}
[ "$rc" -eq 0 ]
