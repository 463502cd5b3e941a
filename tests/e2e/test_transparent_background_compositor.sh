#!/usr/bin/env bash
# With a compositor (picom) the window is translucent: its background is not painted, the
# desktop shows through, and the practice text is drawn over it.
source "$(dirname "$0")/lib.sh"

make_program_folder
write_word_list 問題/e2e.mon abcd
write_settings '[boot]' 'nowait=1' '[stage]' 'filename=問題\e2e.mon'
start_desktop compositor
use_keyboard us

start_uchiko
wait_for_main_window
wait_for "the program to see the compositor" grep -q 'window background: compositor' "$OUT/uchiko.log"
end_guide
start_run
type_text abcd
expect_desktop_shows_through
# Glyph edges are blended with the desktop; their cores keep the text colour, give or take
# the rounding of the blend.
expect_text_drawn 8
pass
