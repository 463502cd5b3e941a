#!/usr/bin/env bash
# Rule changes by shortcut and through the popup menu show on the rule squares at once, are
# written to uchiko.ini and are there again after a restart.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
start_desktop

start_uchiko
wait_for_main_window
end_guide
# Squares: length, misses, Backspace; each coloured by its checked item's place in the list.
expect_rule_squares 884400 884400 884400

# 400 characters (4th), 4 % misses (3rd), Backspace on (2nd).
press ctrl+m ctrl+3 ctrl+shift+BackSpace
wait_for "the new rule on the squares" rule_squares_are FFFF00 FFAA00 FF0000
expect_ini_value uchiko.ini rule rule 400,4,1

# Misses (&M), no miss allowed (&5, the 5th).
open_menu
choose_in_menu m 5
wait_for "the menu's rule on the squares" rule_squares_are FFFF00 00FF00 FF0000
expect_ini_value uchiko.ini rule rule 400,0,1

close_with_alt_f4
start_uchiko
wait_for_main_window
wait_for "the rule from uchiko.ini on the squares" rule_squares_are FFFF00 00FF00 FF0000
pass
