#!/usr/bin/env bash
# A problem file and an input method chosen in their selection dialogs are written to
# uchiko.ini and used by the next run; a problem file comes back through a recent entry of the
# dialog's popup menu.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_program_file 問題/_SelectFile.txt <<'LAYOUT'
e2e.mon	abcd
日本語	a folder
	j_e2e.mon	がな
LAYOUT
write_word_list 問題/e2e.mon abcd
printf '\t*がなの練習\n\t-がなを繰り返します。\nがな\n' | write_program_file 問題/日本語/j_e2e.mon
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon' '[roma]' 'filename=ローマ字\msime.rom'
make_reference_screens 問題/日本語/j_e2e.mon --method ローマ字/kana_jis.def
start_desktop
use_keyboard jp jp106

start_uchiko
wait_for_main_window
end_guide

# From the first file, down to the folder, open it, down to its file.
open_dialog 問題を選んでください ctrl+o
capture_dialog problems
close_dialog Down Right Down Return
answer_dialog '^がなの練習' Return
wait_for_ini_value uchiko.ini stage filename '問題\日本語\j_e2e.mon'
expect_ini_value uchiko.ini stage recent '日本語\j_e2e.mon'

# Settings (&S), romaji or kana (&R): from the method in use to the next one.
open_dialog_from_menu 入力方式を選んでください s r
capture_dialog methods
close_dialog Down Return
wait_for_ini_value uchiko.ini roma filename 'ローマ字\kana_jis.def'

# The file in use is preselected: Return alone chooses it again.
open_dialog 問題を選んでください ctrl+o
close_dialog Return
answer_dialog '^がなの練習' Return
wait_for_ini_value uchiko.ini stage filename '問題\日本語\j_e2e.mon'

# Back to the first file.
open_dialog 問題を選んでください ctrl+o
close_dialog Home Return
wait_for_ini_value uchiko.ini stage filename '問題\e2e.mon'
expect_ini_value uchiko.ini stage recent $'e2e.mon\t日本語\\j_e2e.mon'

# The second recent entry is the Japanese file.
open_dialog 問題を選んでください ctrl+o
open_dialog_popup
capture_screen recent-entries
choose_in_dialog_menu 2
dialog_closed
answer_dialog '^がなの練習' Return
wait_for_ini_value uchiko.ini stage filename '問題\日本語\j_e2e.mon'
expect_ini_value uchiko.ini stage recent $'日本語\\j_e2e.mon\te2e.mon'

# The run is the Japanese file's, typed in JIS kana: "がな" is T, @ (the voiced mark), U.
expect_title
start_run
# shellcheck disable=SC2046
press $(repeat 25 't at u ')
expect_result_screen
expect_ranked 問題/日本語/j_e2e.mon 50,100,0 0
pass
