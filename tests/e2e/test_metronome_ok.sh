#!/usr/bin/env bash
# OK in the metronome dialog keeps it playing at the tempo set there after the dialog has
# closed, and the program counts its strokes when it closes.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon' '[debug]' 'MetroTrace=1'
start_desktop
record_sound

start_uchiko
wait_for_main_window
end_guide

open_dialog メトロノーム alt+m
# Tempo (&T) to its end, 480 a minute.
dialog_keys alt+t End
capture_dialog metronome-480
close_dialog Return

activate "$MAIN_WINDOW"
forget_sound
wait_for "strokes after the dialog" strokes_heard 5
# 480 a minute is 125 ms apart; the default 120 would be 500 ms.
expect_strokes_apart_below 250

close_with_alt_f4
heard=$(strokes)
counted=$(sed -n 's/^metronome: \([0-9]*\) strokes.*/\1/p' "$OUT/uchiko.log")
step "the program counted ${counted:-no} strokes, $heard of them heard after the dialog"
# It also counts those played while the dialog was open.
((${counted:-0} >= heard)) || fail "the program counted '$counted' strokes, fewer than the $heard heard"
pass
