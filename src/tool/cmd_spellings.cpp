// uchiko-tool spellings METHOD TEXT [--max N] [--keyboard jp|us]: every key sequence a romaji
// table accepts for a text, shortest first, found by typing into the holder key by key as a
// run does (no reading of the table).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "input/key_state.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "support/encoding.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

// States of the holder visited at most; far more than any text of a few hundred characters needs.
constexpr size_t kMaxStates = 200000;

struct TKeyChar {
  char c;
  std::vector<TKeyState> events;  // Shift down, key down, key up, Shift up, as needed
};

// The events of typing each printable character on the layout, from an idle keyboard, in
// byte order.
std::vector<TKeyChar> KeyChars(bool japanese) {
  std::vector<TKeyChar> out;
  for (int c = 0x20; c < 0x7F; ++c) {
    uint8_t vk = 0;
    bool shift = false;
    if (!KeyForChar(c, japanese, vk, shift)) continue;
    CSimulatedKeyboard kb(japanese ? kJapaneseKeyboardType : 0);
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

// Plays one character's events; false at the first negative judgement. Stops when the text
// is done, as the run does.
bool Play(CRoma& roma, str& rest, const TKeyChar& k) {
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

// The states of the holder while typing a text, each with the keys that lead on and how many
// spellings of each length finish from it. Listing walks these instead of typing again.
class CSpellingGraph {
public:
  static constexpr int kDone = -1;  // the edge finishes the text

  CSpellingGraph(const std::vector<TKeyChar>& chars, const str& text)
      : chars_(chars), text_(text) {}

  // False when the text needs more states than kMaxStates.
  bool Build(CRoma& root) {
    root.Reset();
    rootId_ = Visit(root, text_);
    return rootId_ >= 0;
  }

  // Spellings of every length, saturated at UINT64_MAX.
  uint64_t Total() const { return Count(rootId_); }
  // Characters of the text that some key sequence gets past.
  size_t Reached() const {
    return CharCount(std::string_view(text_).substr(0, text_.size() - leastRest_));
  }

  // Calls out(spelling) shortest first, then in byte order, until it returns false.
  template <typename Out>
  void List(Out out) const {
    const TState& root = states_[rootId_];
    std::string keys;
    bool more = true;
    for (size_t len = root.shortest; more && len < root.shortest + root.counts.size(); ++len)
      if (root.counts[len - root.shortest] != 0) Walk(rootId_, len, keys, out, more);
  }

private:
  struct TState {
    std::vector<std::pair<char, int>> edges;  // key, next state or kDone
    size_t shortest = 0;
    std::vector<uint64_t> counts;  // spellings of length shortest + i from here
  };

  static uint64_t Add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

  uint64_t Count(int id) const {
    uint64_t n = 0;
    for (uint64_t c : states_[id].counts) n = Add(n, c);
    return n;
  }
  // Spellings of exactly `len` keys from state id (kDone: the empty one only).
  uint64_t CountOf(int id, size_t len) const {
    if (id == kDone) return len == 0 ? 1 : 0;
    const TState& s = states_[id];
    return len >= s.shortest && len - s.shortest < s.counts.size() ? s.counts[len - s.shortest] : 0;
  }

  // The state after `rest` is left to type with the holder as it is; -2 past kMaxStates.
  int Visit(const CRoma& roma, const str& rest) {
    leastRest_ = std::min(leastRest_, rest.size());
    const str expected = ToHiragana(SubChars(rest, 0, CTypingRun::kLookAhead));
    std::unique_ptr<CRoma> probe = roma.Clone();
    const str key = std::to_string(rest.size()) + "\t" + probe->Display(expected);
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    if (states_.size() >= kMaxStates) return -2;
    const int id = static_cast<int>(states_.size());
    ids_[key] = id;
    states_.emplace_back();
    // Upper-case letters give the same romaji as lower-case ones; they are only tried where
    // the case itself is typed.
    const bool halfWidth = !IsLeadByte(static_cast<unsigned char>(expected[0]));
    std::vector<std::pair<char, int>> edges;
    for (const TKeyChar& k : chars_) {
      if (!halfWidth && k.c >= 'A' && k.c <= 'Z') continue;
      std::unique_ptr<CRoma> next = roma.Clone();
      str left = rest;
      if (!Play(*next, left, k)) continue;
      int to = kDone;
      if (!left.empty()) {
        to = Visit(*next, left);
        if (to == -2) return -2;
        if (Count(to) == 0) continue;
      }
      edges.emplace_back(k.c, to);
    }
    TState& s = states_[id];
    size_t shortest = SIZE_MAX, longest = 0;
    for (const auto& [c, to] : edges) {
      const size_t lo = to == kDone ? 1 : states_[to].shortest + 1;
      const size_t hi = to == kDone ? 1 : lo + states_[to].counts.size() - 1;
      shortest = std::min(shortest, lo);
      longest = std::max(longest, hi);
    }
    if (edges.empty()) return id;  // a dead end: no counts
    s.shortest = shortest;
    s.counts.assign(longest - shortest + 1, 0);
    for (const auto& [c, to] : edges)
      for (size_t len = shortest; len <= longest; ++len)
        s.counts[len - shortest] = Add(s.counts[len - shortest], CountOf(to, len - 1));
    s.edges = std::move(edges);
    return id;
  }

  template <typename Out>
  void Walk(int id, size_t len, std::string& keys, Out& out, bool& more) const {
    for (const auto& [c, to] : states_[id].edges) {
      if (!more) return;
      if (CountOf(to, len - 1) == 0) continue;
      keys.push_back(c);
      if (to == kDone)
        more = out(keys);
      else
        Walk(to, len - 1, keys, out, more);
      keys.pop_back();
    }
  }

  const std::vector<TKeyChar>& chars_;
  const str text_;
  std::vector<TState> states_;
  std::map<str, int> ids_;
  int rootId_ = -1;
  size_t leastRest_ = SIZE_MAX;
};

int RunSpellings(Context& ctx) {
  str path = ctx.FilePath(0);
  strs lines;
  if (ReadLines(lines, path) != 0 || lines.empty()) return ctx.Fail("cannot read " + ctx.args[0]);
  if (CRoma::IsKeyDefinitionHeader(lines[0]))
    return ctx.Fail(ctx.args[0] +
                    " is a key-definition file; spellings are listed for romaji tables only");
  CRoma roma;
  if (!roma.LoadLines(lines, path)) return ctx.Fail(ctx.args[0] + " has no table entries");
  std::string maxText = ctx.Option("--max", "1000");
  char* end = nullptr;
  unsigned long max = std::strtoul(maxText.c_str(), &end, 10);
  if (maxText.empty() || *end != 0 || maxText[0] == '-')
    return ctx.Fail("--max needs a number, not " + maxText);
  bool japanese = false;
  if (!ctx.KeyboardOption(japanese)) return kExitUnusable;
  str text;
  if (!ctx.SjisText(ctx.args[1], "the text", text)) return kExitUnusable;
  if (text.empty()) return ctx.Fail("the text is empty");

  CSimulatedKeyboard kb(japanese ? kJapaneseKeyboardType : 0);
  CKeyboardSourceScope layout(&kb);
  const std::vector<TKeyChar> chars = KeyChars(japanese);
  CSpellingGraph graph(chars, text);
  if (!graph.Build(roma)) return ctx.Fail("the text is too long to list its spellings");
  const uint64_t total = graph.Total();
  if (total == 0) {
    const size_t at = graph.Reached();
    ctx.Note(Format("no spelling: no key sequence gets past character %zu, ", at + 1) +
             SjisToUtf8(SubChars(text, at, 1)));
    return kExitOk;
  }
  unsigned long listed = 0;
  graph.List([&](const std::string& keys) {
    if (listed >= max) return false;
    ctx.Out(keys + "\n");
    return ++listed < max;
  });
  if (total > listed)
    ctx.Note(total == UINT64_MAX
                 ? Format("stopped at --max %lu of more spellings than can be counted", max)
                 : Format("stopped at --max %lu of %llu spellings", max,
                          static_cast<unsigned long long>(total)));
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"spellings", "METHOD TEXT [--max N] [--keyboard jp|us]", {},
                     {"--max", "--keyboard"}, 2, 2, RunSpellings});

}  // namespace uchiko::tool
