#!/usr/bin/env bash
# Rewrites the fuzz seed inputs that are made from the shipped data files, so that the replay
# tests keep feeding the targets what the program really reads. Run it after changing data/.
# Usage: scripts/make_corpus.sh [BUILD_DIR]
# BUILD_DIR (default build) must hold uchiko-layout and program/uchiko-tool: the record store
# seed is written by real practice runs. Everything else only needs iconv.
set -euo pipefail
# A key name missing inside $(...) must stop the script too.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build}
layout=$build/uchiko-layout
tool=$build/program/uchiko-tool
for exe in "$layout" "$tool"; do
  if [[ ! -x $exe ]]; then
    echo "make_corpus: $exe is missing; build it first (ninja -C $build uchiko-layout uchiko-tool)" >&2
    exit 1
  fi
done
corpus=fuzz/corpus

# A data file as the program folder holds it (code page 932, line ends kept).
sjis() { iconv -f UTF-8 -t CP932 "data/$1"; }
# A text from this script in code page 932.
text() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# Bytes given in hex: hex 03 0e ...
hex() { local b; for b in "$@"; do printf '%b' "\\x$b"; done; }
# The SJIS length of a text, as one byte in hex.
len() { printf '%02x' "$(text "$1" | wc -c)"; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$layout" data "$home" >/dev/null

# Key scripts are written as the tool's key names (NAME presses and releases, +NAME holds,
# -NAME lets go). Each is first replayed with "uchiko-tool type", which must finish the text,
# so that a change in data/ cannot quietly turn a seed into one that stops at its first key.
code() {  # the virtual key code of a name in the key-name file
  local c
  c=$(awk -v n="$1" 'BEGIN { n = toupper(n) } { sub(/\r$/, "") }
      !/^#/ && toupper($1) == n { print $2; exit }' data/ローマ字/keydef.txt)
  [[ -n $c ]] || { echo "make_corpus: no key named $1" >&2; return 1; }
  echo $((c))
}
steps() {  # KEYS: one "CODE DOWN" line per key event
  local word name c
  for word in $1; do
    name=${word#[+-]}
    c=$(code "$name")
    [[ $word == -* ]] || echo "$c 1"
    [[ $word == +* ]] || echo "$c 0"
  done
}
check() {  # METHOD TEXT KEYS LAYOUT [--bs]
  local last
  last=$("$tool" --home "$home" type "ローマ字/$1" "$2" "$3" --names --keyboard "$4" "${@:5}" | tail -1)
  if ! [[ $last =~ ^typed\ ([0-9]+)\ of\ ([0-9]+) && ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]]; then
    echo "make_corpus: $1 does not finish $2 with $3: $last" >&2
    return 1
  fi
}

# ---- romaji: table, 00, flags (bit 0 correction mode, bit 1 Japanese layout), expected
# text, 00, then one byte per key event: the key's place in the target's key list, bit 7 set
# for a release.
romaji_keys=(41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 51 52 53 54 55 56 57 58 59 5a
             30 31 32 37 ba bb bc bd be bf c0 db dc dd de e2 08 08 08 09 0d 20 10 a1 14 1b 70)
romaji() {  # NAME FLAGS EXPECTED KEYS
  local name=$1 flags=$2 expected=$3 keys=$4 events c down i at out=() layout=us bs=()
  ((flags & 2)) && layout=jp
  ((flags & 1)) && bs=(--bs)
  check msime.rom "$expected" "$keys" "$layout" "${bs[@]}"
  events=$(steps "$keys")
  while read -r c down; do
    at=
    for i in "${!romaji_keys[@]}"; do
      ((16#${romaji_keys[i]} == c)) && { at=$i; break; }
    done
    [[ -n $at ]] || { echo "make_corpus: key $c is not in the romaji target's list" >&2; exit 1; }
    out+=("$(printf '%02x' $((down ? at : at | 0x80)))")
  done <<<"$events"
  { sjis ローマ字/msime.rom; hex 00 "$(printf '%02x' "$flags")"; text "$expected"; hex 00
    hex "${out[@]}"; } > "$corpus/romaji/$name"
}
romaji shipped_sentence 0 しんかんせんでしゅっちょう "S H I N N K A N N S E N N D E S H U C C H O U"
# Correction mode: a wrong key taken back with Backspace, long vowel marks on the minus key.
romaji shipped_correction 1 ヴァイオリンとコーヒー \
  "V A I O R I N N X BS T O K O Minus H I Minus"

# ---- stage: kind, knobs, run length (little-endian), then main file, included file, filter
# and exclusion, cut by FE FE. Kind 0 is a plain word list. Knobs: bits 0-1 the open flags,
# 0x08 counts the weak word up, 0x10 and 0x20 put the patterns on the include line, 0x40 puts
# that line first, the high nibble less 2 is the overcome threshold.
stage() {  # NAME KNOBS LENGTH MAIN INCLUDED FILTER EXCLUSION
  { hex 00 "$(printf '%02x' $(($2)))" "$(printf '%02x' $(($3 & 255)))" "$(printf '%02x' $(($3 >> 8)))"
    sjis "$4"; hex fe fe; sjis "$5"; hex fe fe; text "$6"; hex fe fe; text "$7"
  } > "$corpus/stage/$1"
}
stage words_english 0x31 300 問題/e_English.mon 問題/j_日本語.mon '^か' 'ん$'
stage words_japanese 0x78 1000 問題/j_日本語.mon 問題/e_English.mon '^[a-m]' 'ing$'

# ---- keydef: key-name file, "\n%%\n", key-definition file, "\n%%\n", then driver pairs
# (command, argument): 3 starts a run on the next argument % 33 bytes (bit 3: Backspace
# mode; an odd first byte picks the Japanese layout), 0 presses and 1 releases key argument.
# The target's "press and release" command (2) delivers only the release, so it is not used.
keydef() {  # NAME DEFINITIONS RUN_COMMAND TEXT KEYS
  local name=$1 def=$2 run=$3 expected=$4 keys=$5 events c down out=() bs=()
  ((run & 8)) && bs=(--bs)
  check "$def" "$expected" "$keys" jp "${bs[@]}"
  events=$(steps "$keys")
  while read -r c down; do
    out+=("0$((1 - down))" "$(printf '%02x' "$c")")
  done <<<"$events"
  { sjis ローマ字/keydef.txt; printf '\n%%%%\n'; sjis "ローマ字/$def"; printf '\n%%%%\n'
    hex "$(printf '%02x' $((run)))" "$(len "$expected")"; text "$expected"; hex "${out[@]}"
  } > "$corpus/keydef/$name"
}
# JIS kana keys: Shift for small kana and punctuation, ゛ and ゜ after their kana, and a
# wrong key that Backspace takes back with its kana.
keydef jis kana_jis.def 0x03 がっこう、ヴぱ \
  "T OEM_3 +Shift Z -Shift B 4 +Shift OEM_Comma -Shift 4 OEM_3 F X BS F OEM_4"
# Thumb shift in correction mode: Muhenkan is the left thumb, Henkan and Space the right.
keydef nicola nicola.def 0x0b がっこうでんしゃ \
  "+Henkan W -Henkan +Space OEM_Plus -Space R A W +Henkan -Henkan BS +Space D -Space OEM_Plus S +Muhenkan R -Muhenkan"

# ---- grammar: the shipped grammars as they are.
sjis 問題/eg_短文_Eng.mon > "$corpus/grammar/eg.mon"
sjis 問題/jg_短文_日本語.mon > "$corpus/grammar/jg.mon"

# ---- ini and records: a record store written by practice runs over the shipped problem
# files with several rules and speeds, in the scratch program folder.
problems=(問題/e_English.mon 問題/j_日本語.mon 問題/eg_短文_Eng.mon 問題/jg_短文_日本語.mon
          問題/jc_文章_日本語.mon 問題/el_GPL_Eng.mon)
rules=("50,100,0" "100,5,1" "30,0,0" "80,10,0" "200,100,1")
seed=0
for p in "${problems[@]}"; do
  for r in "${rules[@]}"; do
    for ((ms = 110; ms < 290; ms += 15)); do
      seed=$((seed + 1))
      extra=()
      # Some runs with misses; with no misses allowed such a run fails and is not stored.
      ((seed % 3 == 0)) && extra=(--miss-at "2,9")
      "$tool" --home "$home" play "$p" --rule "$r" --auto --ms-per-key "$ms" \
        --seed "$(printf '%x' "$seed")" --runs 1 "${extra[@]}" >/dev/null
    done
  done
done
# Kana input on one Japanese list as well.
"$tool" --home "$home" play 問題/j_日本語.mon --method ローマ字/kana_jis.def --auto --runs 4 \
  --seed 77 >/dev/null
store=$home/記録/best.ini
keys_in_store=$(grep -c '=' "$store")
if ((keys_in_store < 300)); then
  echo "make_corpus: the record store has only $keys_in_store keys" >&2
  exit 1
fi
cp "$store" "$corpus/ini/best.ini"
cp "$store" "$corpus/records/best.ini"
echo "make_corpus: record store with $keys_in_store keys; corpus files written"
