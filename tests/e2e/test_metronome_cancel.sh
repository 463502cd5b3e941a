#!/usr/bin/env bash
# The metronome dialog plays what it shows while it is open; Cancel puts the metronome back
# as it was: off, so nothing is played afterwards.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
start_desktop
record_sound

start_uchiko
wait_for_main_window
end_guide

open_dialog メトロノーム alt+m
capture_dialog metronome
forget_sound
wait_for "the dialog's strokes" strokes_heard 2
# Tempo (&T) to its end, 480.
dialog_keys alt+t End
# Play (&E) off: it stops.
dialog_keys alt+e
wait_for "the strokes to stop" quiet_at_end 500
capture_dialog unchecked
# And on again: it plays at the new tempo, 125 ms apart (the default 120 is 500 ms).
dialog_keys alt+e
forget_sound
wait_for "the strokes again" strokes_heard 4
expect_strokes_apart_below 250
capture_dialog changed
close_dialog Escape

# Whatever was still sounding ends; then no stroke comes.
activate "$MAIN_WINDOW"
wait_for "the last stroke to end" quiet_at_end 500
forget_sound
stays_silent 4
pass
