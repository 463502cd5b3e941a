// A romaji table from arbitrary bytes, then key events judged against arbitrary expected
// text, directly and through the holder as a run drives it. Input: table bytes, a zero byte,
// a flags byte (bit 0 correction mode, bit 1 Japanese layout), the expected text up to the
// next zero byte, then one byte per key event.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/key_method_roma.h"
#include "input/key_state.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "fuzz_util.h"

using namespace uchiko;

namespace {

using fuzz::Check;

// Keys worth pressing: letters, digits, the punctuation keys and the keys with a meaning.
constexpr uint8_t kKeys[] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R',
    'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '7', 0xBA, 0xBB, 0xBC, 0xBD, 0xBE,
    0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0xE2, 0x08, 0x08, 0x08, 0x09, 0x0D, 0x20, 0x10, 0xA1,
    0x14, 0x1B, 0x70};


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.find('\0');
  std::string_view tableBytes = all.substr(0, cut);
  std::string_view script = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  uint8_t flags = script.empty() ? 0 : static_cast<uint8_t>(script[0]);
  if (!script.empty()) script.remove_prefix(1);
  size_t textEnd = script.find('\0');
  str expected(script.substr(0, std::min<size_t>(textEnd, 48)));
  std::string_view keys =
      textEnd == std::string_view::npos ? std::string_view() : script.substr(textEnd + 1);
  if (keys.size() > 200) keys = keys.substr(0, 200);
  bool correction = flags & 1;

  strs lines;
  SplitLines(lines, tableBytes);
  // The holder would hand a key-definition header to the other method; the table reader
  // skips that line anyway.
  if (!lines.empty() && CRoma::IsKeyDefinitionHeader(lines[0])) lines[0].clear();
  CKeyMethodRoma m;
  bool loaded = m.Load(lines);
  Check(loaded == !m.Entries().empty(), "load result and entries disagree");
  CRoma roma;
  Check(roma.LoadLines(lines, "fuzz.rom") == loaded, "holder and method load differently");
  if (!loaded) return 0;
  // The method alone always judges against the same text: its candidate list is built once,
  // when it is small enough to build.
  bool listed = false;
  std::vector<CKeyMethodRoma::TCandidate> cands;
  if (m.Entries().size() <= 64 && CharCount(expected) <= 16) {
    bool truncated = false;
    cands = m.MakeCandidates(expected, 2048, &truncated);
    listed = !truncated;
  }

  CSimulatedKeyboard kb((flags & 2) ? kJapaneseKeyboardType : 0);
  CKeyboardSourceScope layout(&kb);
  CKeyInput input(&kb);
  CTypingRun run(roma, expected, correction);
  const size_t chars = CharCount(expected);

  for (size_t i = 0; i < keys.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(keys[i]);
    uint8_t vk = kKeys[(b & 0x7F) % sizeof kKeys];
    if (b & 0x80) {
      kb.Release(vk);
    } else {
      kb.Press(vk);
    }
    input.Update(vk);
    const TKeyState& ks = input.Event();

    // The method alone, against the raw expected text.
    std::unique_ptr<CKeyMethodBase> before = m.Clone();
    m.KeyInput(ks);
    str typed = m.Typed();
    int j = m.Judge(expected, correction);
    Check(j >= -1 && j <= static_cast<int>(chars), "judgement out of range");
    Check(j != 0 || !expected.empty() || m.Typed().empty(), "zero on empty text with input");
    Check(m.Display() == m.Committed() + m.Typed(), "display is not committed + typed");
    if (!typed.empty() && listed) {
      CKeyMethodRoma::TSpellingMatch want = CKeyMethodRoma::ScanCandidates(cands, typed);
      CKeyMethodRoma::TSpellingMatch got = m.FindSpelling(expected, typed);
      Check(got.count == want.count, "search and candidate list find different matches");
      Check(want.count >= 0 || got.pending == want.pending,
            "search and candidate list disagree on pending input");
    }
    // A copy made before the key judges the key the same way.
    before->KeyInput(ks);
    Check(before->Judge(expected, correction) == j, "copy judges differently");
    if (j > 0) m.Clear();

    // The holder, as a run drives it.
    if (!run.Aborted() && !run.Finished()) {
      uint32_t typedBefore = run.Typed();
      int rj = run.Key(ks);
      Check(rj >= -1, "run judgement below -1");
      Check(run.Typed() == typedBefore + static_cast<uint32_t>(rj > 0 ? rj : 0), "typed count");
      Check(run.Done() + run.Rest() == expected, "done and rest do not make the text");
      run.Display();
    }
  }
  return 0;
}
