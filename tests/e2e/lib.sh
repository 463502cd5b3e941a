# Helpers for the end-to-end tests, one per thing a user does or looks at. A test sources
# this file and then reads as a list of steps: make the program folder, start the desktop,
# start Uchiko, press keys, look at the window and the files it wrote.
#
# Environment: UCHIKO_PROGRAM_DIR (the built program folder, copied before use),
# UCHIKO_E2E_OUT (captures and logs go to $UCHIKO_E2E_OUT/<test name>/).
set -Eeuo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_NAME=$(basename "$0" .sh)
E2E_NAME=${E2E_NAME#test_}
PROGRAM_SOURCE=${UCHIKO_PROGRAM_DIR:-$E2E_DIR/../../build/program}
OUT=${UCHIKO_E2E_OUT:-$E2E_DIR/../../build/e2e}/$E2E_NAME

# A dark desktop: the program then draws white text.
DESKTOP_COLOUR=336699
TEXT_COLOUR=FFFFFF
# The window's see-through colour: wherever it reaches the screen, transparency failed.
KEY_COLOUR=FFFBF0
# Handle, rule squares and practice display inside the window.
HANDLE=16
SQUARE=4
DISPLAY_X=17
# Seconds to wait for anything the program should do; the machine may be slow and shared.
WAIT=${UCHIKO_E2E_WAIT:-60}

PIDS=()
PROG=""
SOUND_FILE=""
DIALOG=""
UCHIKO_PID=""
EXPECT_EXIT=0
MAIN_WINDOW=""
WIN_X=0 WIN_Y=0 WIN_W=0 WIN_H=0
CAPTURES=0

rm -rf "$OUT"
mkdir -p "$OUT"

# ---------------------------------------------------------------- reporting

step() {
  printf '[%s] %s\n' "$(date +%T)" "$*" | tee -a "$OUT/steps.log"
}

fail() {
  printf 'FAIL (%s): %s\n' "$E2E_NAME" "$*" | tee -a "$OUT/steps.log" >&2
  if [[ -n ${DISPLAY:-} ]]; then import -silent -window root "$OUT/failure-screen.png" 2>/dev/null || true; fi
  printf 'captures and logs: %s\n' "$OUT" >&2
  exit 1
}

on_error() {
  printf 'FAIL (%s): line %s: "%s" failed\n' "$E2E_NAME" "$1" "$2" | tee -a "$OUT/steps.log" >&2
}
# Only the test's own steps report; helpers' failures inside conditions and $(...) are expected.
trap 'if ((BASH_SUBSHELL == 0)); then on_error "$LINENO" "$BASH_COMMAND"; fi' ERR

pass() {
  step "PASS"
  exit 0
}

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds, or fails the test.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + WAIT))
  until "$@"; do
    if ((SECONDS >= deadline)); then fail "waited ${WAIT}s for $what"; fi
    if [[ -n $UCHIKO_PID && $EXPECT_EXIT == 0 ]] && ! kill -0 "$UCHIKO_PID" 2>/dev/null; then
      fail "the program ended while waiting for $what (see uchiko.log)"
    fi
    sleep 0.2
  done
}

# ---------------------------------------------------------------- clean-up

remember_pid() { PIDS+=("$1"); }

stop_everything() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null || true
  done
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    wait "${PIDS[i]}" 2>/dev/null || true
  done
  if [[ -n $PROG && -d $PROG ]]; then
    # The files the program wrote stay with the captures.
    mkdir -p "$OUT/program"
    local f
    for f in uchiko.ini 記録 問題/9_苦手; do
      if [[ -e $PROG/$f ]]; then cp -r "$PROG/$f" "$OUT/program/"; fi
    done
    rm -rf "$PROG"
  fi
}
trap stop_everything EXIT

# ---------------------------------------------------------------- the program folder and its files

# A fresh copy of the built program folder, as after installing: no settings, records or
# weak-word lists, whatever the build folder has collected from earlier runs.
make_program_folder() {
  PROG=$(mktemp -d "${TMPDIR:-/tmp}/uchiko-e2e-$E2E_NAME.XXXXXX")
  cp -r "$PROGRAM_SOURCE"/. "$PROG"/
  rm -rf "$PROG/uchiko.ini" "$PROG/記録" "$PROG/問題/9_苦手"
  [[ -x $PROG/uchiko ]] || fail "no program in $PROGRAM_SOURCE"
  step "program folder: $PROG"
}

# copy_program_data DIR: the program folder's data files as they are now (not the
# executables), for uchiko-tool --home DIR.
copy_program_data() {
  rm -rf "$1"
  mkdir -p "$1"
  local f
  for f in "$PROG"/*; do
    if [[ ! -x $f || -d $f ]]; then cp -r "$f" "$1/"; fi
  done
}

# write_program_file PATH < UTF-8 text: stores it as the program reads it (Shift_JIS, CR LF).
write_program_file() {
  mkdir -p "$(dirname "$PROG/$1")"
  sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$PROG/$1"
}

# write_word_list PATH WORD...: a word-list problem file without description lines.
write_word_list() {
  local path=$1
  shift
  { printf '\t*e2e\n'; printf '%s\n' "$@"; } | write_program_file "$path"
}

# write_settings LINE...: uchiko.ini as a user would have left it.
write_settings() {
  printf '%s\n' "$@" | write_program_file uchiko.ini
}

# program_file PATH: the file's text as UTF-8 with LF line ends.
program_file() {
  iconv -f CP932 -t UTF-8 "$PROG/$1" | tr -d '\r'
}

# ini_value PATH SECTION KEY: prints the value (sections and keys in any case); fails when
# the key is missing.
ini_value() {
  program_file "$1" | awk -v s="$2" -v k="$3" '
    /^\[/ { inside = tolower($0) == "[" tolower(s) "]"; next }
    inside && index($0, "=") { key = substr($0, 1, index($0, "=") - 1)
      if (tolower(key) == tolower(k)) { print substr($0, index($0, "=") + 1); found = 1; exit } }
    END { exit !found }'
}

has_ini_value() { ini_value "$@" >/dev/null 2>&1; }

expect_ini_value() {  # expect_ini_value PATH SECTION KEY EXPECTED
  local v
  v=$(ini_value "$1" "$2" "$3") || fail "$1 has no [$2] $3"
  [[ $v == "$4" ]] || fail "$1 [$2] $3 is '$v', expected '$4'"
}

# ---------------------------------------------------------------- the desktop

# An X server of its own (a free display number), a window manager and a plain desktop of
# DESKTOP_COLOUR. With "compositor", picom draws translucent windows over it.
# shellcheck disable=SC2120
start_desktop() {
  local number_file="$OUT/display-number"
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >"$OUT/xvfb.log" 2>&1 &
  remember_pid $!
  wait_for "the X server" grep -q '^[0-9]' "$number_file"
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  unset WAYLAND_DISPLAY XAUTHORITY
  export QT_QPA_PLATFORM=xcb
  python3 "$E2E_DIR/x11.py" root-colour "$DESKTOP_COLOUR"
  openbox --sm-disable >"$OUT/openbox.log" 2>&1 &
  remember_pid $!
  wait_for "the window manager" python3 "$E2E_DIR/x11.py" wm-ready
  if [[ ${1:-} == compositor ]]; then
    picom --backend xrender --config /dev/null >"$OUT/picom.log" 2>&1 &
    remember_pid $!
    wait_for "the compositor" python3 "$E2E_DIR/x11.py" compositor-ready
  fi
  step "desktop on $DISPLAY${1:+ with $1}"
}

# use_keyboard LAYOUT [MODEL]: the X keyboard, as set before the program starts.
use_keyboard() {
  setxkbmap -model "${2:-pc105}" -layout "$1"
  step "keyboard: ${2:-pc105} $1"
}

# ---------------------------------------------------------------- the program's windows

# start_uchiko [FOLDER]: starts the program in its folder (or with FOLDER as the working
# folder); the window shows up later (see wait_for_main_window). Its sound goes nowhere, or
# into SOUND_FILE after record_sound.
start_uchiko() {
  local audio=(SDL_AUDIODRIVER=dummy)
  if [[ -n $SOUND_FILE ]]; then audio=(SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$SOUND_FILE"); fi
  (cd "${1:-$PROG}" && exec env "${audio[@]}" "$PROG/uchiko") >>"$OUT/uchiko.log" 2>&1 &
  UCHIKO_PID=$!
  EXPECT_EXIT=0
  remember_pid "$UCHIKO_PID"
  MAIN_WINDOW=""
  step "started uchiko (pid $UCHIKO_PID)"
}

# geometry WINDOW: sets GX GY GW GH to the window's place and size (fails when it is gone).
geometry() {
  # shellcheck disable=SC2034  # all that xdotool sets, kept local
  local X Y WIDTH HEIGHT SCREEN WINDOW shell
  shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
  eval "$shell"
  GX=$X GY=$Y GW=$WIDTH GH=$HEIGHT
}

# visible_window NAME_REGEX: prints the program's visible window of that name (none: fails).
visible_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$UCHIKO_PID" --name "$1" 2>/dev/null || true); do
    # Qt keeps 1x1 helper windows with the same name; a window may vanish meanwhile.
    geometry "$w" || continue
    if ((GW > 16 && GH > 16)); then
      echo "$w"
      return 0
    fi
  done
  return 1
}

window_shown() { visible_window "$1" >/dev/null; }
window_gone() { ! visible_window "$1" >/dev/null; }

# The main window: found and its place known.
wait_for_main_window() {
  wait_for "the main window" window_shown '^Uchiko$'
  MAIN_WINDOW=$(visible_window '^Uchiko$')
  where_is_main_window
  step "main window $MAIN_WINDOW at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H"
}

where_is_main_window() {
  geometry "$MAIN_WINDOW" || fail "the main window is gone"
  WIN_X=$GX WIN_Y=$GY WIN_W=$GW WIN_H=$GH
}

# activate WINDOW: it gets the keyboard. (Not xdotool's --sync: it hangs for 15 s when a
# modal box keeps the window from becoming active.)
activate() {
  if [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; then return 0; fi
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_for "window $1 to become active" window_active "$1"
}
window_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# window_height NAME_REGEX: the height of the program's visible window of that name.
window_height() {
  local w
  w=$(visible_window "$1") && geometry "$w" && echo "$GH"
}

# stays_shown SECONDS NAME_REGEX: the window is still there after that long, and no main
# window came (for what must wait for the user; everything else is waited for by condition).
stays_shown() {
  local until=$((SECONDS + $1))
  while ((SECONDS < until)); do
    window_shown "$2" || fail "the window '$2' went away by itself"
    ! window_shown '^Uchiko$' || fail "the main window came before '$2' was answered"
    sleep 0.5
  done
}

# answer_dialog NAME_REGEX KEY: the dialog is shown; KEY answers it and it goes away.
answer_dialog() {
  wait_for "the window '$1'" window_shown "$1"
  local w
  w=$(visible_window "$1")
  activate "$w"
  xdotool key "$2"
  wait_for "the window '$1' to close" window_gone "$1"
  step "answered '$1' with $2"
}

# other_window: prints a visible window of the program other than the main window (a
# message box, a popup menu).
other_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$UCHIKO_PID" --name '' 2>/dev/null || true); do
    [[ $w != "$MAIN_WINDOW" ]] || continue
    geometry "$w" || continue
    if ((GW > 16 && GH > 16)); then
      echo "$w"
      return 0
    fi
  done
  return 1
}
other_window_shown() { other_window >/dev/null; }
no_other_window_shown() { ! other_window >/dev/null; }

# The message box with the problem file's description lines, closed with Return.
close_description_box() {
  wait_for "the problem's description" other_window_shown
  local w
  w=$(other_window)
  step "description box: $(xdotool getwindowname "$w")"
  activate "$w"
  xdotool key Return
  wait_for "the description to close" no_other_window_shown
}

# The popup menu, by a right click on the handle; keys then go to the menu.
open_menu() {
  where_is_main_window
  xdotool mousemove --sync $((WIN_X + HANDLE / 2)) $((WIN_Y + HANDLE / 2)) click 3
  wait_for "the popup menu" other_window_shown
  step "menu open"
}

# choose_in_menu KEY...: the items' accelerator keys, one level after the other.
choose_in_menu() {
  xdotool key --delay 150 "$@"
  wait_for "the menu to close" no_other_window_shown
  step "chose $* in the menu"
}

# press KEY...: keys as xdotool names them, typed into the main window.
press() {
  activate "$MAIN_WINDOW"
  xdotool key --delay 60 "$@"
}

# type_text TEXT: the characters of TEXT, key by key.
type_text() {
  activate "$MAIN_WINDOW"
  xdotool type --delay 60 -- "$1"
}

# repeat N TEXT: TEXT N times.
repeat() {
  local i out=""
  for ((i = 0; i < $1; i++)); do out+=$2; done
  printf '%s' "$out"
}

# drag_window DX DY: the handle dragged with the left button; the window follows. One motion
# only: the program loses track of the pointer when motions come while the window moves.
drag_window() {
  where_is_main_window
  local x=$((WIN_X + HANDLE / 2)) y=$((WIN_Y + HANDLE / 2)) to_x=$((WIN_X + $1)) to_y=$((WIN_Y + $2))
  xdotool mousemove --sync "$x" "$y" mousedown 1 mousemove --sync $((x + $1)) $((y + $2)) mouseup 1
  wait_for "the window to follow the drag to $to_x,$to_y" main_window_at "$to_x" "$to_y"
  step "window dragged to $WIN_X,$WIN_Y"
}
main_window_at() {
  where_is_main_window
  ((WIN_X == $1 && WIN_Y == $2))
}

# Alt+F4 and the program ends by itself.
close_with_alt_f4() {
  press alt+F4
  EXPECT_EXIT=1
  wait_for "the program to exit" program_exited
  local status=0
  wait "$UCHIKO_PID" 2>/dev/null || status=$?
  # A crash or abort on the way out (a sanitizer's report included) is a failure too.
  ((status == 0)) || fail "the program ended with status $status"
  step "program closed"
}

program_exited() { ! kill -0 "$UCHIKO_PID" 2>/dev/null; }

# ---------------------------------------------------------------- dialogs

# While a dialog is open the main window is hidden; when it closes the main window comes
# back as a new X window (stay-on-top is turned off and on), so it is looked up again.

# open_dialog TITLE KEY...: the main window's shortcut opens the dialog of that title. Sets
# DIALOG, which then gets the keys.
open_dialog() {
  local title=$1
  shift
  press "$@"
  dialog_opened "$title"
}

# open_dialog_from_menu TITLE KEY...: the same through the popup menu's accelerator keys.
open_dialog_from_menu() {
  local title=$1
  shift
  open_menu
  xdotool key --delay 150 "$@"
  dialog_opened "$title"
}

dialog_opened() {
  wait_for "the dialog '$1'" window_shown "^$1"
  DIALOG=$(visible_window "^$1")
  activate "$DIALOG"
  ! window_shown '^Uchiko$' || fail "the main window stays shown over the dialog '$1'"
  step "dialog '$1' open"
}

# dialog_keys KEY...: keys as xdotool names them, typed into the dialog.
dialog_keys() {
  activate "$DIALOG"
  xdotool key --delay 100 "$@"
}

# close_dialog KEY...: the keys end the dialog.
close_dialog() {
  dialog_keys "$@"
  dialog_closed
}

# dialog_closed: the dialog goes away and the main window is back.
dialog_closed() {
  wait_for "the dialog to close" window_gone_by_id "$DIALOG"
  step "dialog closed"
  wait_for_main_window
}
window_gone_by_id() { ! xdotool search --all --onlyvisible --pid "$UCHIKO_PID" --name '' 2>/dev/null | grep -qx "$1"; }

# capture_dialog NAME: the dialog's window, saved like capture's; sets CAPTURE.
capture_dialog() {
  CAPTURES=$((CAPTURES + 1))
  CAPTURE=$(printf '%s/%02d-%s.png' "$OUT" "$CAPTURES" "$1")
  import -silent -window "$DIALOG" "PNG24:$CAPTURE"
}

# dialog_ink NAME: a capture of the dialog; INK is how many of its pixels are dark (text,
# check marks).
dialog_ink() {
  capture_dialog "$1"
  geometry "$DIALOG" || fail "the dialog is gone"
  INK=$(count_colour 0 0 "$GW" "$GH" 000000 96)
}
# wait_for_dialog_drawn: two captures in a row show the same: the dialog is drawn; INK is
# then its dark pixels.
wait_for_dialog_drawn() {
  INK=-1
  wait_for "the dialog to be drawn" dialog_settled
}
dialog_settled() {
  local last=$INK
  dialog_ink drawn
  ((INK == last))
}
# more_ink_than N: the dialog shows new lines: well over N dark pixels (a pressed button or a
# moved focus changes far fewer).
more_ink_than() {
  dialog_ink ink
  ((INK > $1 + 100))
}

# A window of the program in front of the dialog (its popup menu, a message box).
window_over_dialog_shown() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$UCHIKO_PID" --name '' 2>/dev/null || true); do
    [[ $w != "$DIALOG" ]] || continue
    geometry "$w" || continue
    if ((GW > 16 && GH > 16)); then return 0; fi
  done
  return 1
}

# open_dialog_popup: a right click in the dialog's middle, below the first lines of its
# list, opens the list's popup menu; keys then go to the menu.
open_dialog_popup() {
  activate "$DIALOG"
  geometry "$DIALOG" || fail "the dialog is gone"
  xdotool mousemove --sync $((GX + GW / 2)) $((GY + GH * 3 / 4)) click 3
  wait_for "the dialog's popup menu" window_over_dialog_shown
  step "dialog's popup menu open"
}

# open_dialog_menu KEY: the key opens a menu of the dialog's menu bar; keys then go to the menu.
open_dialog_menu() {
  dialog_keys "$1"
  wait_for "the dialog's menu" window_over_dialog_shown
  step "dialog's menu open"
}

# choose_in_dialog_menu KEY: the item of the open menu (menu bar or popup) with that
# accelerator key.
choose_in_dialog_menu() {
  xdotool key "$1"
  step "chose $1 in the dialog's menu"
}

# save_as NAME: the file dialog the program opened saves under NAME in the folder it shows.
save_as() {
  wait_for "the file dialog" window_shown '^Save As'
  local w
  w=$(visible_window '^Save As')
  activate "$w"
  xdotool type --delay 60 -- "$1"
  xdotool key Return
  wait_for "the file dialog to close" window_gone '^Save As'
  step "saved as $1"
}

# wait_for_ini_value PATH SECTION KEY EXPECTED: the program writes that value (settings are
# written after any message box the command shows).
wait_for_ini_value() {
  wait_for "$1 [$2] $3 to be '$4'" ini_value_is "$@"
  step "$1 [$2] $3 = $4"
}
ini_value_is() { [[ $(ini_value "$1" "$2" "$3" 2>/dev/null) == "$4" ]]; }

# ---------------------------------------------------------------- the clipboard

# save_clipboard FILE: the clipboard's text, once there is some, as it is (bytes of UTF-8).
save_clipboard() {
  wait_for "text in the clipboard" clipboard_has_text
  xclip -selection clipboard -o >"$1"
}
clipboard_has_text() { [[ -n $(xclip -selection clipboard -o 2>/dev/null | head -c 1) ]]; }

# ---------------------------------------------------------------- sound

# Before start_uchiko: what the program plays goes to $OUT/sound.raw (signed 16-bit mono
# samples at 44100 Hz, zeros for silence) instead of nowhere.
record_sound() {
  SOUND_FILE=$OUT/sound.raw
  : >"$SOUND_FILE"
  step "sound recorded in $SOUND_FILE"
}

# forget_sound: what was played so far is dropped. The program goes on writing where it was,
# so the file holds zeros (silence) up to there, then what is played from now on.
forget_sound() {
  truncate -s 0 "$SOUND_FILE"
  step "sound so far forgotten"
}

sound_heard() { python3 "$E2E_DIR/sound.py" heard "$SOUND_FILE"; }
quiet_at_end() { python3 "$E2E_DIR/sound.py" quiet-end "$SOUND_FILE" "$1"; }    # MS
strokes() { python3 "$E2E_DIR/sound.py" strokes "$SOUND_FILE"; }
strokes_heard() { (($(strokes) >= $1)); }                                      # N
stroke_spacing() { python3 "$E2E_DIR/sound.py" spacing "$SOUND_FILE"; }         # ms, median

# expect_strokes_apart_below MS: the strokes heard since forget_sound come closer together
# than MS (their median spacing; the recording keeps only roughly to real time).
expect_strokes_apart_below() {
  local spacing
  spacing=$(stroke_spacing) || fail "fewer than two strokes heard"
  step "strokes $spacing ms apart"
  ((spacing < $1)) || fail "strokes are $spacing ms apart, expected less than $1"
}

# stays_silent SECONDS: nothing is played for that long while the program stays active (the
# metronome only plays while it is).
stays_silent() {
  local until=$((SECONDS + $1))
  while ((SECONDS < until)); do
    ! sound_heard || fail "something was played (see $SOUND_FILE)"
    window_active "$MAIN_WINDOW" || fail "the main window lost the focus while listening"
    sleep 0.2
  done
  ! sound_heard || fail "something was played (see $SOUND_FILE)"
  step "silent for $1 s"
}

# ---------------------------------------------------------------- what the screen shows

# capture NAME: the main window's rectangle as it is on the screen (with whatever shows
# through), saved as $OUT/NN-NAME.png; sets CAPTURE to its path. Pixels are then window
# coordinates.
capture() {
  where_is_main_window
  CAPTURES=$((CAPTURES + 1))
  CAPTURE=$(printf '%s/%02d-%s.png' "$OUT" "$CAPTURES" "$1")
  import -silent -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" +repage "PNG24:$CAPTURE"
}

# capture_screen NAME: the whole screen, for the record.
capture_screen() {
  CAPTURES=$((CAPTURES + 1))
  CAPTURE=$(printf '%s/%02d-%s.png' "$OUT" "$CAPTURES" "$1")
  import -silent -window root "PNG24:$CAPTURE"
}

pixel() { python3 "$E2E_DIR/image.py" pixel "$CAPTURE" "$1" "$2"; }       # X Y
count_colour() { python3 "$E2E_DIR/image.py" count "$CAPTURE" "$@"; }    # X Y W H RRGGBB [TOL]

# The practice display's rectangle in the window.
display_rect() { echo "$DISPLAY_X 0 $((WIN_W - DISPLAY_X)) $WIN_H"; }

text_pixels() {
  # shellcheck disable=SC2046
  count_colour $(display_rect) "$TEXT_COLOUR" "${1:-0}"
}
# The longest line of pixels side by side in the display that are not the desktop.
longest_line() {
  # shellcheck disable=SC2046
  python3 "$E2E_DIR/image.py" longest-line "$CAPTURE" $(display_rect) "$DESKTOP_COLOUR"
}

# The display shows text (the guide, a title, a run...).
text_shown() {
  capture text
  (($(text_pixels) >= 30))
}

# A run is on: its progress bar is there, a line across the display (glyphs never make one;
# its colours depend on the desktop and the compositor).
run_shown() {
  capture run
  (($(longest_line) * 4 >= (WIN_W - DISPLAY_X) * 3))
}

# The program has read its settings and blinks the start-up guide; the key that ends the
# guide does nothing else.
end_guide() {
  wait_for "the start-up guide" text_shown
  press Escape
  step "start-up guide ended"
}

start_run() {
  press space
  wait_for "a run to start" run_shown
  step "run started"
}

# The colours of the three rule squares under the handle, left to right, into SQUARES.
look_at_rule_squares() {
  capture rule
  SQUARES="$(pixel 1 $((HANDLE + 1))) $(pixel $((SQUARE + 1)) $((HANDLE + 1))) $(pixel $((2 * SQUARE + 1)) $((HANDLE + 1)))"
}
rule_squares_are() {
  look_at_rule_squares
  [[ $SQUARES == "$1 $2 $3" ]]
}
expect_rule_squares() {
  rule_squares_are "$@" || fail "rule squares are $SQUARES, expected $*"
}

# The window is there (its handle and squares are painted) but between and around them the
# desktop shows: the column between the handle and the display, the space below the squares,
# most of the display, and nowhere the window's see-through colour.
expect_desktop_shows_through() {
  capture see-through
  local below=$((HANDLE + SQUARE)) display_area=$(((WIN_W - DISPLAY_X) * WIN_H)) n
  [[ $(pixel 1 $((HANDLE + 1))) == 884400 ]] || fail "no rule square at the handle ($CAPTURE)"
  [[ $(pixel $((HANDLE / 2)) $((HANDLE / 2))) != "$DESKTOP_COLOUR" ]] || fail "no handle ($CAPTURE)"
  n=$(count_colour $HANDLE 0 1 "$WIN_H" "$DESKTOP_COLOUR")
  ((n == WIN_H)) || fail "only $n of $WIN_H pixels between handle and text show the desktop ($CAPTURE)"
  n=$(count_colour 0 $below $HANDLE $((WIN_H - below)) "$DESKTOP_COLOUR")
  ((n == HANDLE * (WIN_H - below))) || fail "only $n pixels below the squares show the desktop ($CAPTURE)"
  # shellcheck disable=SC2046
  n=$(count_colour $(display_rect) "$DESKTOP_COLOUR")
  ((n * 2 > display_area)) || fail "only $n of $display_area display pixels show the desktop ($CAPTURE)"
  n=$(count_colour 0 0 "$WIN_W" "$WIN_H" "$KEY_COLOUR" 8)
  ((n == 0)) || fail "$n pixels of the see-through colour reach the screen ($CAPTURE)"
  step "the desktop shows through the window"
}

# expect_text_drawn [TOLERANCE]: pixels of the text colour in the display.
# shellcheck disable=SC2120
expect_text_drawn() {
  local n
  n=$(text_pixels "${1:-0}")
  ((n >= 100)) || fail "only $n pixels of text in the display ($CAPTURE)"
  step "text drawn ($n pixels)"
}

# The first and last column of the display holding text, or "none".
text_extent() {
  # shellcheck disable=SC2046
  python3 "$E2E_DIR/image.py" extent "$CAPTURE" $(display_rect) "$TEXT_COLOUR"
}

# The title's lines scroll through one after another; any key but Space and Return moves the
# line on by two characters. Skips until the line after the current one has come some 60
# pixels in from the right.
skip_to_next_title_line() {
  local phase=0 presses=0 first width=$((WIN_W - DISPLAY_X))
  while ((phase < 3)); do
    ((presses++ < 100)) || fail "skipping through the title never brought a new line"
    press x
    capture title-skip
    read -r first _ <<<"$(text_extent)"
    case $phase in
      0) if [[ $first == none ]] || ((first <= 2)); then phase=1; fi ;;  # leaving at the left
      1) if [[ $first != none ]] && ((first >= width / 2)); then phase=2; fi ;;  # a new line
      2) if ((first <= width - 60)); then phase=3; fi ;;
    esac
  done
  step "skipped to the title's next line ($presses keys)"
}

# ---------------------------------------------------------------- screens compared with the tool's pictures

# make_reference_screens PROBLEM [play options]: uchiko-tool plays one whole cycle of the
# same problem in a folder of its own and keeps pictures of the title and the result screen
# (its first record, like the run under test), drawn by the same code as the window.
make_reference_screens() {
  local home="$OUT/reference-home" problem=$1
  shift
  rm -rf "$home" "$OUT/reference"
  mkdir -p "$home" "$OUT/reference"
  cp -r "$PROG/問題" "$PROG/ローマ字" "$home/"
  rm -rf "$home/問題/9_苦手"
  "$PROG/uchiko-tool" play "$problem" --auto --runs 1 --png "$OUT/reference" --home "$home" "$@" \
    >"$OUT/reference/play.txt" 2>&1 || fail "uchiko-tool play failed: $(cat "$OUT/reference/play.txt")"
  REF_TITLE="$OUT/reference/run1-title.png"
  REF_RESULT="$OUT/reference/run1-result.png"
  [[ -f $REF_TITLE && -f $REF_RESULT ]] || fail "uchiko-tool play left no pictures"
}

# shows_line_of REF NAME [MIN_SCROLL]: the display shows the line of REF (the tool's picture,
# black text), wherever it has scrolled to.
shows_line_of() {
  capture "$2"
  # shellcheck disable=SC2046
  python3 "$E2E_DIR/image.py" scroll-match "$CAPTURE" $(display_rect) "$TEXT_COLOUR" "$1" 000000 \
    "${@:3}" >>"$OUT/matches.log"
}

expect_title() {
  wait_for "the title screen" shows_line_of "$REF_TITLE" title
  step "title screen shown"
}

expect_result_screen() {
  wait_for "the result screen" shows_line_of "$REF_RESULT" result
  step "result screen shown"
}

# Space leaves the result screen once it has been drawn some 30 times; the line moves a pixel
# a drawing, so 40 pixels in it surely has.
leave_result_screen() {
  wait_for "the result screen to scroll on" shows_line_of "$REF_RESULT" result 40
  press space
  step "left the result screen"
}

# ---------------------------------------------------------------- the record store and weak words

# weak_list_has WORD: the English weak-word list holds WORD.
weak_list_has() {
  [[ -e $PROG/問題/9_苦手/ew_苦手_Eng.mon ]] &&
    program_file 問題/9_苦手/ew_苦手_Eng.mon | cut -f 1 | grep -qx -- "$1"
}

# ranking_rows PROBLEM RULE: the ranking's rows as uchiko-tool prints them (no header).
ranking_rows() {
  "$PROG/uchiko-tool" ranking "$1" "$2" --home "$PROG" | tail -n +2
}

# expect_ranked PROBLEM RULE MISSES: exactly one stored result, first, with that many misses.
expect_ranked() {
  local rows rank seconds misses
  rows=$(ranking_rows "$1" "$2") || fail "uchiko-tool ranking $1 $2 failed"
  step "ranking of $1 $2: $rows"
  [[ $(grep -c . <<<"$rows") == 1 ]] || fail "expected one stored result for $1 $2, got: '$rows'"
  read -r rank seconds _ misses _ <<<"$rows"
  [[ $rank == 1 ]] || fail "the result is ranked '$rank', expected 1"
  [[ $misses == "$3" ]] || fail "the result has '$misses' misses, expected $3"
  awk -v s="$seconds" 'BEGIN { exit !(s > 0) }' || fail "the result took '$seconds' seconds"
}

# stored_results PROBLEM RULE N: the ranking holds N results.
stored_results() {
  local rows
  rows=$(ranking_rows "$1" "$2" 2>/dev/null) || return 1
  [[ $(grep -c . <<<"$rows") == "$3" ]]
}

# expect_nothing_stored PROBLEM RULE
expect_nothing_stored() {
  if [[ ! -e $PROG/記録/best.ini ]]; then return 0; fi
  local rows
  rows=$(ranking_rows "$1" "$2") || fail "uchiko-tool ranking $1 $2 failed"
  [[ -z $rows ]] || fail "expected no stored result for $1 $2, got: $rows"
}
