#!/usr/bin/env bash
# Three devices and one cloud account, played as new players would, against a server of the
# game's own:
#   A1  wins the first mission; A1b, the same day, registers from the main menu (a password of
#       three letters first), says Yes to the terms, the cloud menu sends the saves by itself, and
#       a later won mission is stored in the background;
#   B1  logs in to that account on a new device (the cloud copy is newer: imported), logs out and
#       starts a registration, which asks about the device's saves: Cancel;
#   A2  with the server paused: the background login times out, the main menu's status line says
#       so, and the auto-login screen waits and then falls back to the manual one;
#   C1  wins a mission on a third device; C2, a day later, is offered the information screen,
#       says Yes and logs in: the saves conflict, the main menu shows its box, "open cloud" leads
#       to the cloud menu's conflict warning with both buttons, and the device's saves are sent;
#   A3  logs in in the background: the box again, "open cloud", and the cloud copy is loaded.
# Afterwards the first and third devices hold the same career, the second the first device's
# career of two missions.
# Usage: cloud_new_user.sh AERODROME SERVER OUT   (the game, the server binary, a work folder)
set -euo pipefail
game="${1:?usage: cloud_new_user.sh AERODROME SERVER OUT}"
server="${2:?usage: cloud_new_user.sh AERODROME SERVER OUT}"
out="${3:?usage: cloud_new_user.sh AERODROME SERVER OUT}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
scripts="$root/tests/fixtures/cloud_play"
content="$root/tests/fixtures/first_mission"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

rm -rf "$out"
mkdir -p "$out/server" "$out/A" "$out/B" "$out/C" "$out/Screenshots"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -CONT "$server_pid" 2>/dev/null || true
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

"$server" --listen 127.0.0.1:0 --port-file "$out/server/port" --data "$out/server" >"$out/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 300); do
  [ -s "$out/server/port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "cloud_new_user: the server stopped" >&2; cat "$out/server.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$out/server/port" ] || { echo "cloud_new_user: the server did not start listening" >&2; exit 1; }
host="127.0.0.1:$(cat "$out/server/port")"
# The game trusts the server's own certificate (made at its first start).
ca="$out/server/cert.pem"

fail() {
  echo "cloud_new_user: $1" >&2
  [ -n "${2:-}" ] && [ -f "$2" ] && { echo "--- $2 ---" >&2; grep -v '^ALSA lib' "$2" | tail -n 60 >&2; }
  echo "--- server log ---" >&2
  tail -n 30 "$out/server.log" >&2
  exit 1
}

# run <k> <device> <script> [game options...]: one session; its log is run<k>.log.
run() {
  local k="$1" device="$2" script="$3"
  shift 3
  local log="$out/run$k.log"
  echo "cloud_new_user: run $k (device $device, $script)"
  set +e
  AERODROME_DATA_DIR="$out/$device" AERODROME_CLOUD_HOST="$host" AERODROME_CA_FILE="$ca" \
    timeout 900 "$game" --offscreen --fixed-step --paced --content "$content" --frames 60000 \
    --script "$scripts/$script" "$@" >"$log" 2>&1
  local rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "run $k ended with exit code $rc" "$log"
  if grep -q "Mission end: failure" "$log"; then fail "run $k lost a mission" "$log"; fi
  for f in "$out/$device"/Screenshots/*.png; do
    [ -e "$f" ] && mv "$f" "$out/Screenshots/"
  done
  return 0
}
# expect <k> <text>: the log of run k holds the text.
expect() {
  grep -qF -- "$2" "$out/run$1.log" || fail "run $1: no \"$2\" in its log" "$out/run$1.log"
}

run A1 A first_win.script
expect A1 "Mission end: success"
run A1b A a2_register.script
expect A1b "CloudSave: screen TermsOfUseScreen"
expect A1b "CloudSave: menu StoreGameSave ended result=1"
expect A1b "CloudSave: background store ended result=1"
# The background store is the one with the won mission: it comes after the win.
awk '/Mission end: success/ { won = 1 } won && /CloudSave: background store ended result=1/ { ok = 1 } END { exit !ok }' \
  "$out/runA1b.log" || fail "run A1b: no background store after the won mission" "$out/runA1b.log"

run B1 B b1_login.script
expect B1 "CloudSave: received cloud saves compare=Better"
expect B1 "CloudSave: screen MessageScreen"

kill -STOP "$server_pid"
run A2 A a3_server_paused.script
kill -CONT "$server_pid"
expect A2 "CloudSave: background login timed out"
expect A2 "CloudSave: screen AutoLoginScreen"

run C1 C first_win.script
run C2 C c2_conflict.script --clock-days 1
expect C2 "CloudSave: screen CloudInfoScreen"
expect C2 "CloudSave: received cloud saves compare=Conflict"
expect C2 "CloudSave: menu StoreGameSave ended result=1"

run A3 A a4_import.script
expect A3 "CloudSave: background login ended result=1"
expect A3 "CloudSave: received cloud saves compare=Conflict"

# The careers: the first and third devices hold the same, the second the first device's of
# two missions.
print_save() {
  AERODROME_DATA_DIR="$out/$1" "$game" --headless --content "$content" --print-save en advanced 2>/dev/null |
    grep -v '^ALSA lib' >"$out/save_$1.txt" || true
}
print_save A
print_save B
print_save C
[ -s "$out/save_A.txt" ] || fail "device A holds no career"
cmp -s "$out/save_A.txt" "$out/save_C.txt" || fail "devices A and C hold different careers: $(diff "$out/save_A.txt" "$out/save_C.txt" | head -20)"
grep -q "Finished missions: 2" "$out/save_B.txt" || fail "device B: $(cat "$out/save_B.txt")"

for p in info_first info_login login register_warning terms autologin message_question menu_conflict menu_equal conflict_box; do
  [ -s "$out/Screenshots/$p.png" ] || fail "the picture $p was not written"
done
echo "cloud_new_user: passed"
