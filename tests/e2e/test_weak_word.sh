#!/usr/bin/env bash
# A word typed with a miss ends up in the English weak-word list; a clean run adds nothing.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
# A criterion no pause can reach: only misses make words weak here.
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon' '[weak]' 'time=1000'
make_reference_screens 問題/e2e.mon
start_desktop
use_keyboard us

start_uchiko
wait_for_main_window
end_guide
expect_title

start_run
type_text "$(repeat 12 abcd)ab"
expect_result_screen
[[ ! -e $PROG/問題/9_苦手/ew_苦手_Eng.mon ]] || fail "a run without misses made a weak-word list"

leave_result_screen
expect_title
start_run
# One wrong key before the first "c".
type_text "abx$(repeat 12 cdab)"
wait_for "the weak-word list" weak_list_has abcd
# The list's head and the one word with its clear count.
[[ $(program_file 問題/9_苦手/ew_苦手_Eng.mon) =~ ^$'\t'"<TYPE WEAK>"$'\n'"abcd"$'\t'[0-9A-Fa-f]+$ ]] ||
  fail "unexpected weak-word list: $(program_file 問題/9_苦手/ew_苦手_Eng.mon)"
pass
