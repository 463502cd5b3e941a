#!/usr/bin/env bash
# Esc two characters before the end aborts the run: back to the title, nothing stored.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
make_reference_screens 問題/e2e.mon
start_desktop
use_keyboard us

start_uchiko
wait_for_main_window
end_guide
expect_title

start_run
type_text "$(repeat 12 abcd)"
press Escape
expect_title
expect_nothing_stored 問題/e2e.mon 50,100,0
pass
