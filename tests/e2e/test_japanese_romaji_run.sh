#!/usr/bin/env bash
# A Japanese run typed in romaji on a US keyboard, with both spellings the table accepts.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/j_e2e.mon かな
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\j_e2e.mon' '[roma]' 'filename=ローマ字\msime.rom'
make_reference_screens 問題/j_e2e.mon --method ローマ字/msime.rom
start_desktop
use_keyboard us

start_uchiko
wait_for_main_window
end_guide
expect_title

start_run
# "かな" 25 times is the run's 50 characters; か may be typed "ka" or "ca".
type_text "$(repeat 12 kanacana)kana"
expect_result_screen
expect_ranked 問題/j_e2e.mon 50,100,0 0
pass
