#!/usr/bin/env bash
# Without a compositor the window is shaped: its background is not painted, the desktop shows
# through, and the practice text is drawn in the colour chosen for the desktop.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
start_desktop
use_keyboard us

start_uchiko
wait_for_main_window
wait_for "the program to use a shaped window" grep -q 'window background: shape' "$OUT/uchiko.log"
end_guide
start_run
type_text abcd
expect_desktop_shows_through
expect_text_drawn
pass
