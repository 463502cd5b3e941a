// uchiko-tool spellings METHOD TEXT [--max N]: every key sequence a romaji table accepts for
// a text, found by typing into the holder key by key as a run does (no reading of the table).
#include <cstdlib>
#include <vector>

#include "input/key_state.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

// Longest key sequence tried; spellings run out long before for any real table.
constexpr size_t kMaxKeys = 4096;

struct TKeyChar {
  char c;
  std::vector<TKeyState> events;  // Shift down, key down, key up, Shift up, as needed
};

// The events of typing each printable character on the US layout, from an idle keyboard.
std::vector<TKeyChar> KeyChars() {
  std::vector<TKeyChar> out;
  for (int c = 0x20; c < 0x7F; ++c) {
    uint8_t vk = 0;
    bool shift = false;
    if (!KeyForChar(c, false, vk, shift)) continue;
    CSimulatedKeyboard kb;
    CKeyInput input(&kb);
    TKeyChar k{static_cast<char>(c), {}};
    auto play = [&](uint8_t key, bool down) {
      down ? kb.Press(key) : kb.Release(key);
      input.Update(key);
      k.events.push_back(input.Event());
    };
    if (shift) play(kVkShift, true);
    play(vk, true);
    play(vk, false);
    if (shift) play(kVkShift, false);
    out.push_back(std::move(k));
  }
  return out;
}

class CSpellingWalk {
public:
  CSpellingWalk(Context& ctx, size_t max) : ctx_(ctx), max_(max), chars_(KeyChars()) {}

  void Walk(const CRoma& roma, const str& rest, std::string& keys) {
    if (found_ >= max_ || keys.size() >= kMaxKeys) return;
    // Upper-case letters give the same romaji as lower-case ones; they are only tried where
    // the case itself is typed.
    str expected = ToHiragana(SubChars(rest, 0, CTypingRun::kLookAhead));
    bool halfWidth = !IsLeadByte(static_cast<unsigned char>(expected[0]));
    for (const TKeyChar& k : chars_) {
      if (!halfWidth && k.c >= 'A' && k.c <= 'Z') continue;
      std::unique_ptr<CRoma> next = roma.Clone();
      str left = rest;
      if (!Play(*next, left, k)) continue;
      keys.push_back(k.c);
      if (left.empty()) {
        ctx_.Out(keys + "\n");
        ++found_;
      } else {
        Walk(*next, left, keys);
      }
      keys.pop_back();
      if (found_ >= max_) return;
    }
  }

private:
  // Plays one character's events; false at the first negative judgement. Stops when the text
  // is done, as the run does.
  static bool Play(CRoma& roma, str& rest, const TKeyChar& k) {
    for (const TKeyState& ks : k.events) {
      str expected = ToHiragana(SubChars(rest, 0, CTypingRun::kLookAhead));
      roma.Feed(ks, expected);
      int j = roma.Judge(expected, false);
      if (j < 0) return false;
      if (j > 0) {
        size_t offset = 0;
        SubChars(rest, static_cast<size_t>(j), 0, &offset);
        rest.erase(0, offset);
        roma.Clear();
        if (rest.empty()) return true;
      }
    }
    return true;
  }

  Context& ctx_;
  size_t max_;
  size_t found_ = 0;
  std::vector<TKeyChar> chars_;
};

int RunSpellings(Context& ctx) {
  str path = ctx.FilePath(0);
  strs lines;
  if (ReadLines(lines, path) != 0 || lines.empty()) {
    ctx.ErrUtf8("uchiko-tool spellings: cannot read " + ctx.args[0] + "\n");
    return kExitUnusable;
  }
  if (CRoma::IsKeyDefinitionHeader(lines[0])) {
    ctx.ErrUtf8("uchiko-tool spellings: " + ctx.args[0] +
                " is a key-definition file; spellings are listed for romaji tables only\n");
    return kExitUnusable;
  }
  CRoma roma;
  if (!roma.LoadLines(lines, path)) {
    ctx.ErrUtf8("uchiko-tool spellings: " + ctx.args[0] + " has no table entries\n");
    return kExitUnusable;
  }
  std::string maxText = ctx.Option("--max", "1000");
  char* end = nullptr;
  unsigned long max = std::strtoul(maxText.c_str(), &end, 10);
  if (maxText.empty() || *end != 0 || maxText[0] == '-') {
    ctx.ErrUtf8("uchiko-tool spellings: --max needs a number, not " + maxText + "\n");
    return kExitUnusable;
  }
  str text = ctx.Text(1);
  if (text.empty()) {
    ctx.ErrUtf8("uchiko-tool spellings: the text is empty\n");
    return kExitUnusable;
  }
  CSimulatedKeyboard us;
  CKeyboardSourceScope layout(&us);
  CSpellingWalk walk(ctx, max);
  std::string keys;
  roma.Reset();
  walk.Walk(roma, text, keys);
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"spellings", "METHOD TEXT [--max N]", {}, {"--max"}, 2, 2, RunSpellings});

}  // namespace uchiko::tool
