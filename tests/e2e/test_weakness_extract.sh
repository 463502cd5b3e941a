#!/usr/bin/env bash
# After runs with misses the weakness analysis lists the weak English sequences, and
# extracting them writes the training file that uchiko-tool analyse en --extract writes from
# the same statistics.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
make_reference_screens 問題/e2e.mon --miss-at 2
start_desktop
use_keyboard us

start_uchiko
wait_for_main_window
end_guide
expect_title
# Two runs, each with a wrong key before the first "c": the word's sequences are missed twice.
start_run
type_text "abx$(repeat 12 cdab)"
expect_result_screen
leave_result_screen
expect_title
start_run
type_text "abx$(repeat 12 cdab)"
wait_for "the second stored result" stored_results 問題/e2e.mon 50,100,0 2

open_dialog 苦手の分析 alt+a
wait_for_dialog_drawn
before=$INK
# English (&E), analyse (&A).
dialog_keys alt+e alt+a
wait_for "the analysis to fill the lists" more_ink_than "$before"
capture_dialog analysed
# What the tool is to extract from: the program folder as it is now.
copy_program_data "$OUT/before-extraction"
# Extract (&R): every listed sequence is checked.
dialog_keys alt+r
wait_for "the extraction's message" window_over_dialog_shown
capture_screen extracted
answer_dialog '^メッセージ' Return
close_dialog Escape

training=問題/9_苦手/ex_特訓_Eng.mon
[[ -f $PROG/$training ]] || fail "no $training"
"$PROG/uchiko-tool" analyse en --extract --home "$OUT/before-extraction" >"$OUT/tool-extraction.txt" ||
  fail "uchiko-tool analyse en --extract failed: $(cat "$OUT/tool-extraction.txt")"
cmp "$PROG/$training" "$OUT/before-extraction/$training" ||
  fail "$training differs from what uchiko-tool extracts: $(diff <(program_file "$training") <(iconv -f CP932 -t UTF-8 "$OUT/before-extraction/$training") | head -20)"
words=$(program_file "$training" | grep -c .) || fail "$training is empty"
grep -q "(${words}個)" "$OUT/tool-extraction.txt" || fail "uchiko-tool extracted other than $words words"
step "$training: $words words, as uchiko-tool extracts them"
pass
