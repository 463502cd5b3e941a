#!/usr/bin/env bash
# After two finished runs the ranking dialog lists them; all its lines, selected and copied,
# are in the clipboard as uchiko-tool prints them, each ended with CR LF.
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
type_text "$(repeat 12 abcd)ab"
expect_result_screen
leave_result_screen
expect_title
start_run
# One wrong key, so the second result differs from the first.
type_text "abx$(repeat 12 cdab)"
wait_for "the second stored result" stored_results 問題/e2e.mon 50,100,0 2

open_dialog ランキング alt+k
capture_dialog ranking
dialog_keys ctrl+a ctrl+c
save_clipboard "$OUT/clipboard.txt"
close_dialog Escape

"$PROG/uchiko-tool" ranking 問題/e2e.mon 50,100,0 --home "$PROG" | sed 's/$/\r/' >"$OUT/expected-clipboard.txt"
step "expected: $(tr -d '\r' <"$OUT/expected-clipboard.txt")"
cmp "$OUT/clipboard.txt" "$OUT/expected-clipboard.txt" ||
  fail "the clipboard differs from uchiko-tool ranking: $(diff "$OUT/clipboard.txt" "$OUT/expected-clipboard.txt" | cat -A)"
[[ $(grep -c $'^ *[12] .*\r$' "$OUT/clipboard.txt") == 2 ]] || fail "the clipboard does not hold ranks 1 and 2"
pass
