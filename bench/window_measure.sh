#!/usr/bin/env bash
# Measures the window on a virtual X server: start-up time and memory, CPU on the title screen
# (visible and active, then hidden) for the main loop and for the plain 1 ms polling loop, and
# the metronome's timing at 480 strokes per minute from the program's own trace.
# Usage: bench/window_measure.sh [PROGRAM_DIR]   (default build/program)
set -euo pipefail
PROGRAM_DIR=$(realpath "${1:-$(dirname "$0")/../build/program}")
IDLE_SECONDS=${IDLE_SECONDS:-30}
METRO_SECONDS=${METRO_SECONDS:-60}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

exec 5> "$work/displayfd"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do [[ -s $work/displayfd ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/displayfd")"
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core the process used over $2 seconds.
cpu_percent() {
  local a b hz
  hz=$(getconf CLK_TCK)
  a=$(cpu_ticks "$1"); sleep "$2"; b=$(cpu_ticks "$1")
  echo "scale=2; ($b - $a) * 100 / ($hz * $2)" | bc
}
find_window() {
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name '^Uchiko$' 2>/dev/null | head -1 || true)
    [[ -n $w ]] && { echo "$w"; return; }
    sleep 0.1
  done
  echo "no window" >&2; exit 1
}

# One program folder per run: settings that skip the start-up screen's wait and open a word
# list without a description (no message box at start).
run_program() {  # $1 = extra [debug] lines
  local home=$work/home
  rm -rf "$home"; cp -r "$PROGRAM_DIR" "$home"
  { printf '\t*bench\r\n'; tail -n +4 "$PROGRAM_DIR/問題/e_English.mon"; } > "$home/問題/bench.mon"
  printf '[boot]\r\nnowait=1\r\n[debug]\r\n%s[stage]\r\nfilename=%s\r\n' "$1" \
    "$(printf '問題\\bench.mon' | iconv -f UTF-8 -t CP932)" > "$home/uchiko.ini"
  cd "$home"
  start_ms=$(date +%s%3N)
  SDL_AUDIODRIVER=dummy ./uchiko > "$work/out.log" 2>&1 & prog=$!
  pids+=($prog)
  for _ in $(seq 200); do grep -q 'first display painted' "$work/out.log" && break; sleep 0.05; done
  painted_ms=$(sed -n 's/.*first display painted at \([0-9]*\) ms.*/\1/p' "$work/out.log")
  win=$(find_window)
  xdotool windowactivate --sync "$win"
  xdotool key space   # ends the start-up guide; the title scrolls
  sleep 2
}

stop_program() {
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  xdotool key alt+F4
  wait "$prog" 2>/dev/null || true
}

for loop in due-time polling; do
  extra=""
  [[ $loop == polling ]] && extra=$'PollingLoop=1\r\n'
  run_program "$extra"
  if [[ $loop == due-time ]]; then
    echo "start to first painted display: $((painted_ms - start_ms)) ms"
    echo "resident memory: $(awk '/VmRSS/ {print $2, $3}' "/proc/$prog/status")"
  fi
  echo "$loop loop, title visible and active: $(cpu_percent "$prog" "$IDLE_SECONDS") % of a core"
  xdotool key Home   # hides the window
  sleep 1
  echo "$loop loop, hidden: $(cpu_percent "$prog" "$IDLE_SECONDS") % of a core"
  xdotool search --name '^Uchiko$' | while read -r w; do xdotool windowmap "$w" 2>/dev/null || true; done
  sleep 1
  stop_program
done

# Metronome at 480 strokes per minute.
run_program $'MetroTrace=1\r\n'
xdotool key alt+m
sleep 1
dlg=$(xdotool search --onlyvisible --name 'メトロノーム' | head -1)
xdotool windowactivate --sync "$dlg"
xdotool key Tab Tab ctrl+a; xdotool type 480; xdotool key Tab
sleep 0.5
xdotool key Return
sleep "$METRO_SECONDS"
stop_program
echo "expected about $((METRO_SECONDS * 8)) strokes in $METRO_SECONDS s:"
grep 'metronome:' "$work/out.log" || echo "no metronome trace"
