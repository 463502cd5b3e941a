#!/usr/bin/env bash
# A whole English run typed key by key is finished, ranked and stored, and the title returns.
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
# With nothing stored the title has a single line, which comes round again.
skip_to_next_title_line
shows_line_of "$REF_TITLE" title-again || fail "the title has more than its start line"

start_run
# The run's text is the one word repeated: 50 characters.
type_text "$(repeat 12 abcd)ab"
expect_result_screen
expect_ranked 問題/e2e.mon 50,100,0 0
ini_value 記録/best.ini '問題\e2e.mon' R00000032640000 >/dev/null || fail "best.ini holds no first place for 50,100,0"

leave_result_screen
expect_title
# Now the title lists the stored result after its start line.
skip_to_next_title_line
shows_line_of "$REF_TITLE" title-ranking && fail "the title does not list the stored result"
pass
