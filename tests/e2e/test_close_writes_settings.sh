#!/usr/bin/env bash
# Closing with Alt+F4 writes every setting, the window's new place included.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon' '[roma]' 'filename=ローマ字\kana_jis.def'
start_desktop

start_uchiko
wait_for_main_window
end_guide
drag_window -200 -150
close_with_alt_f4

expect_ini_value uchiko.ini window x "$WIN_X"
expect_ini_value uchiko.ini window y "$WIN_Y"
expect_ini_value uchiko.ini stage filename '問題\e2e.mon'
expect_ini_value uchiko.ini roma filename 'ローマ字\kana_jis.def'
expect_ini_value uchiko.ini rule rule 50,100,0
for key in window:StayTop stage:recent weak:time weak:cnt view:font_name view:font_size \
  view:font_color view:font_style view:width; do
  ini_value uchiko.ini "${key%%:*}" "${key#*:}" >/dev/null || fail "uchiko.ini has no [${key%%:*}] ${key#*:}"
done
pass
