#!/usr/bin/env bash
# The very first start shows the start-up screen until OK is pressed and notes in uchiko.ini
# not to wait again; the next start closes the screen by itself.
source "$(dirname "$0")/lib.sh"

make_program_folder
start_desktop

start_uchiko
wait_for "the start-up screen" window_shown '^about Uchiko$'
# When it does not wait it closes half a second after its first drawing.
stays_shown 3 '^about Uchiko$'
first_height=$(window_height '^about Uchiko$')
step "start-up screen with its OK button: $first_height pixels high"
capture_screen start-up-screen-waiting
answer_dialog '^about Uchiko$' Return
wait_for "[boot] nowait in uchiko.ini" has_ini_value uchiko.ini boot nowait
expect_ini_value uchiko.ini boot nowait 1
wait_for_main_window
# The default problem file has description lines: they are shown at every start.
close_description_box
close_with_alt_f4

start_uchiko
wait_for "the start-up screen" window_shown '^about Uchiko$'
second_height=$(window_height '^about Uchiko$') || second_height=0
step "start-up screen at the second start: $second_height pixels high (0: already gone)"
wait_for_main_window
window_gone '^about Uchiko$' || fail "the start-up screen is still there"
# Without its OK button it is lower.
((second_height == 0 || second_height < first_height)) ||
  fail "the start-up screen at the second start is $second_height high, at the first $first_height"
close_description_box
pass
