// The key-definition engine: key events through keymaps, and the judgement with look-ahead.
#include "input/key_method_mayu.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <unordered_set>

#include "support/encoding.h"

namespace uchiko {

namespace {

constexpr uint32_t kVoicedMark = 0x814A;      // ゛
constexpr uint32_t kSemiVoicedMark = 0x814B;  // ゜
constexpr uint32_t kKatakanaVu = 0x8394;      // ヴ
constexpr uint32_t kHiraganaU = 0x82A4;       // う

// か..ほ that take ゛ (the voiced kana is the next code), and は..ほ that take ゜ (two on).
constexpr uint32_t kVoiceable[] = {0x82A9, 0x82AB, 0x82AD, 0x82AF, 0x82B1, 0x82B3, 0x82B5,
                                   0x82B7, 0x82B9, 0x82BB, 0x82BD, 0x82BF, 0x82C2, 0x82C4,
                                   0x82C6, 0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9};
constexpr uint32_t kSemiVoiceable[] = {0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9};

template <size_t N>
bool OneOf(uint32_t code, const uint32_t (&set)[N]) {
  for (uint32_t c : set)
    if (c == code) return true;
  return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Byte index of the last character (s.size() for an empty s), found from the end: the bytes
// before the last one that could be lead bytes pair up from the first byte that cannot.
size_t LastCharStart(std::string_view s) {
  if (s.empty()) return 0;
  size_t i = s.size() - 1;
  size_t run = 0;
  while (i > 0 && IsLeadByte(static_cast<unsigned char>(s[i - 1]))) {
    --i;
    ++run;
  }
  return run % 2 ? s.size() - 2 : s.size() - 1;
}

// Replaces the last character of text (at byte `last`) with the character of code.
void ReplaceLast(str& text, size_t last, uint32_t code) {
  text.erase(last);
  text += CodeToText(code);
}

}  // namespace

std::unique_ptr<CKeyMethodBase> CKeyMethodMayu::Clone() const {
  return std::make_unique<CKeyMethodMayu>(*this);
}

void CKeyMethodMayu::Reset() { state_ = TState(); }

void CKeyMethodMayu::Clear() {
  state_.keymap = kGlobal;
  state_.text.clear();
}

int CKeyMethodMayu::KeyInput(const TKeyState& ks) {
  if (ToChar(ks) == 8) {
    // Backspace takes back the last character and leaves any prefix keymap.
    state_.keymap = kGlobal;
    if (!state_.text.empty()) state_.text.erase(LastCharStart(state_.text));
    return 1;
  }
  KeyMain(ks);
  return 0;
}

CKeyMethodMayu::TPattern CKeyMethodMayu::EventPattern(const TKeyMap& km, const TKeyState& ks,
                                                      const TState& state) const {
  TPattern pattern;
  for (uint32_t vk = 8; vk <= 239; ++vk) {
    if (ks.keys[vk] == 0) continue;  // neither down nor changed: nothing to add
    uint32_t code = vk;
    if (!km.subst.empty()) {
      auto s = km.subst.find(vk);
      if (s != km.subst.end()) code = s->second;
    }
    if (km.mods.count(code) == 0) {
      if (ks.IsPressed(vk)) {
        pattern.key = code;
      } else if (ks.IsReleased(vk)) {
        pattern.key = code;
        pattern.mods.insert(kUpCode);
      }
    } else if (ks.IsDown(vk)) {
      pattern.mods.insert(code);
    }
  }
  for (int n = 0; n < kLockCount; ++n)
    if (state.locks[n]) pattern.mods.insert(kLockCode + static_cast<uint32_t>(n));
  return pattern;
}

const CKeyMethodMayu::TEvents* CKeyMethodMayu::Lookup(const TKeyMap& km,
                                                      const TPattern& pattern) const {
  // A parent chain that comes back to a keymap repeats itself from there: after as many
  // keymaps as there are, every keymap of the chain has been searched.
  size_t left = tables_->keymaps.size();
  for (const TKeyMap* m = &km; m && left > 0; m = m->parentMap, --left) {
    auto it = m->defs.find(pattern);
    if (it != m->defs.end()) {
      if (Tracing()) trace_->Text(Utf8ToSjis("発見(") + m->name + ")\n");
      return &it->second;
    }
    if (Tracing() && m->parentMap) trace_->Text(Utf8ToSjis("検索場所を ") + m->parent + Utf8ToSjis(" へ\n"));
  }
  return nullptr;
}

void CKeyMethodMayu::KeyMain(const TKeyState& ks) {
  if (Tracing()) trace_->Print("Mayu::KeyMain\n");
  const TKeyMap* km = FindKeymap(state_.keymap);
  if (!km) return;
  TPattern pattern = EventPattern(*km, ks, state_);
  if (Tracing()) trace_->Print("NowPat:%s \n", PatternText(pattern).c_str());
  const TEvents* events = Lookup(*km, pattern);
  if (!events) {
    // Undefined keys change nothing; a prefix keymap stays current.
    if (Tracing()) trace_->Text(Utf8ToSjis("イベントなし\n"));
    return;
  }
  bool prefix = false;
  if (Tracing()) trace_->Print("Event ");
  for (const TEvent& e : *events) {
    if (Tracing()) trace_->Print("%s ", EventText(e).c_str());
    ExecEvent(state_, e);
    if (e.kind == kEventPrefix) prefix = true;
  }
  if (Tracing()) trace_->Print("\n");
  if (!prefix) {
    // A prefix keymap holds for one key.
    if (Tracing()) trace_->Text(Utf8ToSjis("Globalに戻る \n"));
    state_.keymap = kGlobal;
  }
  if (Tracing()) trace_->Print("State %s\n", StateText(state_).c_str());
}

int CKeyMethodMayu::ExecEvent(TState& state, const TEvent& event) {
  switch (event.kind) {
    case kEventChar: {
      str& text = state.text;
      if (event.value == 8) {
        if (!text.empty()) text.erase(LastCharStart(text));
        return 0;
      }
      if (event.value == kVoicedMark || event.value == kSemiVoicedMark) {
        size_t last = LastCharStart(text);
        uint32_t lastCode = CharCodeAt(text, last);
        if (event.value == kVoicedMark && OneOf(lastCode, kVoiceable)) {
          ReplaceLast(text, last, lastCode + 1);
        } else if (event.value == kVoicedMark && lastCode == kHiraganaU) {
          ReplaceLast(text, last, kKatakanaVu);
        } else if (event.value == kSemiVoicedMark && OneOf(lastCode, kSemiVoiceable)) {
          ReplaceLast(text, last, lastCode + 2);
        } else {
          text += CodeToText(event.value);
        }
        return 0;
      }
      text += CodeToText(event.value);
      return 0;
    }
    case kEventToggle: {
      if (event.value >= static_cast<uint32_t>(kLockCount)) return -1;
      bool& lock = state.locks[event.value];
      lock = event.mode == kToggleOn ? true : event.mode == kToggleOff ? false : !lock;
      return 0;
    }
    case kEventPrefix:
      state.keymap = event.name;
      return 0;
    default:
      return -1;
  }
}

int CKeyMethodMayu::Judge(const str& expected, bool correction) {
  if (!FindKeymap(state_.keymap)) return -1;
  if (state_.text == "(") DebugDebugger().Print("(\n");
  if (state_.text.empty()) return 0;
  if (StartsWith(expected, state_.text)) return static_cast<int>(CharCount(state_.text));
  return CheckLoop(state_, expected) >= 0 ? 0 : -1;
}

int CKeyMethodMayu::CheckLoop(const TState& state, std::string_view expected) const {
  const TKeyMap* top = FindKeymap(state.keymap);
  if (!top) return -1;
  const TKeyMap* global = FindKeymap(kGlobal);
  if (Tracing()) trace_->Print("CheckLoop %s (%s)\n", StateText(state).c_str(), str(expected).c_str());

  // A keymap entered again in a state already searched from there cannot find anything new.
  // The states are kept in an arena: one judgement makes at most a few hundred.
  struct TSeen {
    const TKeyMap* km;
    uint32_t locks;
    std::string_view text;
    size_t textHash;
    bool operator==(const TSeen& o) const {
      return km == o.km && locks == o.locks && text == o.text;
    }
  };
  struct TSeenHash {
    size_t operator()(const TSeen& s) const {
      return s.textHash ^ (std::hash<const void*>()(s.km) * 31) ^ s.locks;
    }
  };
  std::array<std::byte, 16384> arenaBuffer;
  std::pmr::monotonic_buffer_resource arena(arenaBuffer.data(), arenaBuffer.size());
  std::pmr::unordered_set<TSeen, TSeenHash> searched(64, TSeenHash(), std::equal_to<TSeen>(), &arena);
  auto lockBits = [](const TState& s) {
    uint32_t bits = 0;
    for (int n = 0; n < kLockCount; ++n) bits |= s.locks[n] ? 1u << n : 0u;
    return bits;
  };
  // Records a state of a keymap; false when it was searched before.
  auto firstVisit = [&](const TSeen& seen) {
    if (searched.count(seen)) return false;
    char* text = static_cast<char*>(arena.allocate(seen.text.size() + 1, 1));
    std::copy(seen.text.begin(), seen.text.end(), text);
    TSeen kept = seen;
    kept.text = std::string_view(text, seen.text.size());
    searched.insert(kept);
    return true;
  };

  // Depth first through the prefix keymaps, in the order of a recursive search, with the
  // stack kept here so that no file can exhaust the call stack.
  struct TFrame {
    const TKeyMap* km;
    TState state;
    size_t next;      // index into km->lookAhead
    bool textFits;    // expected begins with state.text
    uint32_t locks;
    size_t textHash;
  };
  std::vector<TFrame> stack;
  stack.reserve(8);
  auto enter = [&](const TKeyMap* km, const TState& s, size_t textHash) {
    stack.push_back({km, s, 0, StartsWith(expected, s.text), lockBits(s), textHash});
  };
  // Whether the look-ahead goes on into `km` from the frame on top.
  auto leadsOn = [&](const TKeyMap* km, const TKeyMap* from) {
    if (!km || km == global || km == from || stack.size() >= kMaxLookAheadDepth) return false;
    for (const TFrame& g : stack)
      if (g.km == km) return false;
    return true;
  };

  size_t topHash = std::hash<std::string_view>()(state.text);
  firstVisit({top, lockBits(state), state.text, topHash});
  enter(top, state, topHash);
  TState t;
  size_t work = 0;

  while (!stack.empty()) {
    TFrame& f = stack.back();
    if (f.next == f.km->lookAhead.size()) {
      stack.pop_back();
      if (Tracing()) trace_->Text(stack.empty() ? str("    -1\n") : Utf8ToSjis("    再帰結果-1\n"));
      continue;
    }
    const TKeyMap::TLookAhead& def = f.km->lookAhead[f.next++];
    if (++work > kMaxLookAheadWork) return -1;
    // Appending to a text that is already wrong keeps it wrong.
    if (def.appends && !f.textFits) continue;
    work += kSimulateWork + def.events->size();
    if (work > kMaxLookAheadWork) return -1;

    if (def.prefixOnly && !Tracing()) {
      // Only the keymap changes: no need to simulate the events.
      if (f.textFits && !f.state.text.empty()) return 1;
      if (!leadsOn(def.target, f.km)) continue;
      if (!firstVisit({def.target, f.locks, f.state.text, f.textHash})) continue;
      t = f.state;
      t.keymap = def.events->back().name;
      size_t hash = f.textHash;
      enter(def.target, t, hash);  // f is not used after this
      continue;
    }

    t = f.state;
    const TKeyMap* entered = f.km;
    for (const TEvent& e : *def.events) {
      if (Tracing()) trace_->Print("  ExecEvent %s ->", EventText(e).c_str());
      ExecEvent(t, e);
      if (e.kind == kEventPrefix) entered = e.prefixMap;
      if (Tracing()) trace_->Print(" %s\n", StateText(t).c_str());
    }
    if (!t.text.empty() && StartsWith(expected, t.text)) {
      if (Tracing()) trace_->Print("    OK!\n");
      return 1;
    }
    // Only a definition that entered another existing prefix keymap leads on; the way back to
    // GLOBAL is the end of a key sequence.
    if (!leadsOn(entered, f.km)) continue;
    // A text this far past the expected one would need many Backspaces to fit again.
    if (t.text.size() > expected.size() + kMaxLookAheadOverrun) continue;
    size_t hash = std::hash<std::string_view>()(t.text);
    if (!firstVisit({entered, lockBits(t), t.text, hash})) continue;
    if (Tracing()) trace_->Text(Utf8ToSjis("   再帰\n"));
    enter(entered, t, hash);  // f is not used after this
  }
  return -1;
}

}  // namespace uchiko
