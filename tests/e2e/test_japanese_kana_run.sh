#!/usr/bin/env bash
# A Japanese run typed on the JIS kana layout of a Japanese keyboard, voiced marks included.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/j_e2e.mon がな
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\j_e2e.mon' '[roma]' 'filename=ローマ字\kana_jis.def'
make_reference_screens 問題/j_e2e.mon --method ローマ字/kana_jis.def
start_desktop
use_keyboard jp jp106

start_uchiko
wait_for_main_window
end_guide
expect_title

start_run
# "がな" 25 times is the run's 50 characters: が is か (T) and the voiced mark (@), な is U.
# shellcheck disable=SC2046
press $(repeat 25 't at u ')
expect_result_screen
expect_ranked 問題/j_e2e.mon 50,100,0 0
pass
