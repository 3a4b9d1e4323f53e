#!/usr/bin/env bash
# The play harness: the game in a window on an X server of its own (Xvfb), driven by real X input
# (XTEST through xdotool), as a player's keyboard and mouse drive it.
#
#   play_window.sh ORVAX WORK_DIR STEPS_FILE [SCREEN]
#
# ORVAX is the game; WORK_DIR the run's own game directory (the game starts there as "-w1 -n"); the
# steps come from STEPS_FILE, one a line (blank lines and lines starting with # are skipped); SCREEN is
# the X screen's size (default 1024x768). The game's window lies at the screen's top left corner, and
# points are pixels of the window. The debug log (ORVAX_TEST_DEBUG_LOG) goes to WORK_DIR/debug.log,
# the game's standard output and error to WORK_DIR/game.out; the environment's other ORVAX_TEST_*
# hooks (a fixed frame time, a frame limit, a world dump) reach the game as they are.
#
# Steps:
#   log REGEX [SECONDS]         wait for a line of the debug log after the one the last log step
#                               found that matches the extended regular expression (default 60 s)
#   frame [SECONDS]            wait until the game has ended a frame that began after this step
#                               (default 60 s): input sent before it has reached the game
#   dump FILE [SECONDS]         after such a frame, the world dump of `orvax-tool scenario` to
#                               WORK_DIR/FILE (both through ORVAX_TEST_DUMP_REQUEST)
#   key KEY [HOLD_MS]           press KEY and let it go HOLD_MS later (default 50); xdotool's key
#                               names: Escape, F1, Return, a, ctrl+e (the modifiers held around it)
#   tap KEY                     press KEY and let it go at once (one XTEST request after the other)
#   keydown KEY / keyup KEY     press or let go of a key (Control_L, Shift_L, Alt_L are the modifiers)
#   mouse X Y                   move the pointer to X, Y of the window
#   move DX DY                  move the pointer by DX, DY
#   down BUTTON / up BUTTON     press or let go of a mouse button (1 left, 2 middle, 3 right)
#   click BUTTON [HOLD_MS]      press a button and let it go HOLD_MS later (default 50)
#   shot FILE                   save the X screen as the PNG WORK_DIR/FILE
#   pointer FILE                write the pointer's place in the window, "X Y", to WORK_DIR/FILE
#   pause MS                    wait MS milliseconds (input that a hand spreads over time; never the
#                               only wait for what the game does)
#   end [SECONDS]               wait for the game to end by itself (default 120 s): its exit status
#                               must be 0
# A run whose steps are done while the game still runs sends it SIGTERM, which SDL turns into the
# quit that closing the window gives, and waits for its exit as "end" does. A step that times out, a game
# that ends early or with a status other than 0 fails the run (status 1): the screen at that moment
# is saved as WORK_DIR/failed.png and the debug log's tail printed.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: play_window.sh ORVAX WORK_DIR STEPS_FILE [SCREEN]" >&2
  exit 2
fi
orvax=$1
work=$2
steps_file=$3
screen=${4:-1024x768}
log_file=$work/debug.log
request=$work/.dump_request
game_out=$work/game.out

for tool in Xvfb xdotool import; do
  if ! command -v $tool >/dev/null; then
    echo "play_window: $tool is missing (scripts/install-deps installs it)" >&2
    exit 1
  fi
done

mapfile -t steps < <(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$steps_file")

xvfb_pid=""
game_pid=""
game_status=""
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$work/.frame.txt" "$work/.display" "$request" "$request.new"
}
trap cleanup EXIT

fail() {
  echo "play_window: $*" >&2
  import -display "$DISPLAY" -window root "$work/failed.png" 2>/dev/null || true
  if [ -f "$log_file" ]; then
    echo "--- the debug log's last lines:" >&2
    tail -n 20 "$log_file" >&2
  fi
  if [ -f "$game_out" ]; then
    echo "--- the game's output:" >&2
    tail -n 20 "$game_out" >&2
  fi
  exit 1
}

# An X server of this run's own: -displayfd has it take a free display number and tell which.
rm -f "$work/.display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/.display" 2>"$work/xvfb.out" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/.display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/.display" ] || { echo "play_window: Xvfb did not start: $(cat "$work/xvfb.out")" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/.display")

rm -f "$log_file" "$game_out"
(
  cd "$work"
  export SDL_AUDIODRIVER=dummy ORVAX_TEST_DEBUG_LOG=$log_file
  unset SDL_VIDEODRIVER ORVAX_TEST_RENDER
  export ORVAX_TEST_DUMP_REQUEST=$request
  exec "$orvax" -w1 -n
) >"$game_out" 2>&1 &
game_pid=$!

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# Waits for the game to end within $1 seconds; its status must be 0.
wait_end() {
  local deadline=$((SECONDS + $1))
  while game_running; do
    [ $SECONDS -lt $deadline ] || fail "the game did not end within $1 s"
    sleep 0.1
  done
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

# The game's window, once mapped; the pointer goes into it and it takes the keyboard's focus.
window=""
deadline=$((SECONDS + 60))
while [ -z "$window" ]; do
  game_running || fail "the game ended before its window opened"
  [ $SECONDS -lt $deadline ] || fail "no window within 60 s"
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || sleep 0.1
done
xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" 2>/dev/null || true

log_line=0
# Waits within $2 seconds for a debug-log line after line $log_line that matches $1.
wait_log() {
  local deadline=$((SECONDS + $2)) found
  while true; do
    if [ -f "$log_file" ]; then
      found=$(tail -n +$((log_line + 1)) "$log_file" | grep -n -E -m 1 -e "$1" | cut -d: -f1 || true)
      if [ -n "$found" ]; then
        log_line=$((log_line + found))
        return
      fi
    fi
    game_running || fail "the game ended before the debug log said /$1/"
    [ $SECONDS -lt $deadline ] || fail "no debug-log line /$1/ within $2 s"
    sleep 0.05
  done
}

# Asks for the world dump to $1 and waits within $2 seconds for the game to write it at the end of a frame.
request_dump() {
  local deadline=$((SECONDS + $2))
  rm -f "$1"
  echo "$1" >"$request.new"
  mv "$request.new" "$request"
  until [ -f "$1" ]; do
    game_running || fail "the game ended before it wrote $1"
    [ $SECONDS -lt $deadline ] || fail "$1 was not written within $2 s"
    sleep 0.02
  done
}

# Waits within $1 seconds for the end of a frame that began after this call: the first dump may answer
# a frame already under way, the second comes from a later one.
wait_frame() {
  request_dump "$work/.frame.txt" "$1"
  request_dump "$work/.frame.txt" "$1"
}

seconds_of() { awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }'; }

for step in "${steps[@]}"; do
  read -r verb a b _ <<<"$step"
  echo "play_window: $step"
  case $verb in
  log)
    # The regular expression is the rest of the line but a trailing number of seconds.
    pattern=${step#log }
    seconds=60
    if [[ $pattern =~ ^(.*[^[:space:]])[[:space:]]+([0-9]+)$ ]]; then
      pattern=${BASH_REMATCH[1]}
      seconds=${BASH_REMATCH[2]}
    fi
    wait_log "$pattern" "$seconds" ;;
  frame) wait_frame "${a:-60}" ;;
  dump)
    wait_frame "${b:-60}"
    request_dump "$work/$a" "${b:-60}" ;;
  key) xdotool keydown --delay 0 "$a" sleep "$(seconds_of "${b:-50}")" keyup --delay 0 "$a" ;;
  tap) xdotool keydown --delay 0 "$a" keyup --delay 0 "$a" ;;
  keydown) xdotool keydown --delay 0 "$a" ;;
  keyup) xdotool keyup --delay 0 "$a" ;;
  mouse) xdotool mousemove --window "$window" "$a" "$b" ;;
  move) xdotool mousemove_relative -- "$a" "$b" ;;
  down) xdotool mousedown "$a" ;;
  up) xdotool mouseup "$a" ;;
  click) xdotool mousedown "$a" sleep "$(seconds_of "${b:-50}")" mouseup "$a" ;;
  shot) import -display "$DISPLAY" -window root "$work/$a" ;;
  pointer)
    eval "$(xdotool getmouselocation --shell)"
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -e '^X=' -e '^Y=' | sed 's/^/WINDOW_/')"
    echo "$((X - WINDOW_X)) $((Y - WINDOW_Y))" >"$work/$a" ;;
  pause) sleep "$(seconds_of "$a")" ;;
  end) wait_end "${a:-120}" ;;
  *) fail "unknown step: $step" ;;
  esac
  [ "$verb" = end ] || game_running || fail "the game ended during: $step"
done

if [ -n "$game_pid" ]; then
  kill -TERM "$game_pid" 2>/dev/null || true
  wait_end 120
fi
echo "play_window: done"
