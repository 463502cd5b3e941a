#!/usr/bin/env bash
# After a finished run the growth log's CSV export, saved in the folder its file dialog
# starts in, holds what uchiko-tool history --csv prints (in Shift_JIS with CR LF).
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
make_reference_screens 問題/e2e.mon
start_desktop
use_keyboard us

# Started from elsewhere, so the file dialog's folder is not the working folder by chance.
mkdir -p "$OUT/elsewhere"
start_uchiko "$OUT/elsewhere"
wait_for_main_window
end_guide
expect_title
start_run
type_text "$(repeat 12 abcd)ab"
expect_result_screen
leave_result_screen
expect_title

open_dialog 成長記録 alt+l
capture_dialog growth-log
# Menu (&M), CSV export (&V).
open_dialog_menu alt+m
capture_screen growth-log-menu
choose_in_dialog_menu v
save_as growth.csv
close_dialog Escape

[[ -f $PROG/growth.csv ]] || fail "no growth.csv in the program folder (the file dialog started elsewhere)"
cp "$PROG/growth.csv" "$OUT/growth.csv"
"$PROG/uchiko-tool" history 問題/e2e.mon 50,100,0 --csv --sjis --home "$PROG" | sed 's/$/\r/' >"$OUT/expected-growth.csv"
step "expected: $(iconv -f CP932 -t UTF-8 "$OUT/expected-growth.csv" | tr -d '\r')"
cmp "$OUT/growth.csv" "$OUT/expected-growth.csv" ||
  fail "growth.csv differs from uchiko-tool history --csv: $(diff <(iconv -f CP932 -t UTF-8 "$OUT/growth.csv") <(iconv -f CP932 -t UTF-8 "$OUT/expected-growth.csv") | cat -A)"
# The one result of the day, after the file's line and the column heads.
[[ $(sed -n 3p "$OUT/growth.csv") =~ ^[0-9]+\.[0-9]{2},[0-9.]+,0,0\.0, ]] || fail "growth.csv has no line for the run"
[[ $(wc -l <"$OUT/growth.csv") == 3 ]] || fail "growth.csv has $(wc -l <"$OUT/growth.csv") lines, expected 3"
pass
