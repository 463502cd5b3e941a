// The key-definition engine: key events through keymaps, and the judgement with look-ahead.
#include "input/key_method_mayu.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <unordered_set>
#include <vector>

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

// Whether `text`, which `expected` does not begin with, can become a beginning of it again
// with at most `backspaces` Backspaces among the events applied to it. Its first wrong byte
// (or the first past the end of expected) has to go or change, and every event changes at
// most the last two bytes: a Backspace removes one character, a mark replaces one with a
// character of two bytes, anything else only appends.
bool CanStillFit(std::string_view text, std::string_view expected, size_t backspaces) {
  size_t wrong = 0;
  while (wrong < text.size() && wrong < expected.size() && text[wrong] == expected[wrong]) ++wrong;
  if (wrong == text.size()) return true;  // it fits
  // All but two bytes from the wrong one on must first be taken off, two at most at a time.
  if ((text.size() - wrong - 1) / 2 > backspaces) return false;
  if (backspaces > 0) return true;
  // Without Backspaces the text only grows, and only a mark on its last character can change
  // the wrong byte, which must then lie in it. The exception: a lead byte 0x82 at the end,
  // which a single byte appended after it can pair with into a kana (う, which the mark makes
  // ヴ).
  if (wrong + 1 == text.size() && static_cast<unsigned char>(text.back()) == 0x82) return true;
  size_t last = LastCharStart(text);
  if (wrong < last) return false;
  uint32_t code = CharCodeAt(text, last);
  std::string_view rest = expected.substr(last);
  auto gives = [&](uint32_t marked) {  // every marked kana has two bytes
    return rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == marked >> 8 &&
           static_cast<unsigned char>(rest[1]) == (marked & 0xFF);
  };
  return (OneOf(code, kVoiceable) && gives(code + 1)) ||
         (code == kHiraganaU && gives(kKatakanaVu)) ||
         (OneOf(code, kSemiVoiceable) && gives(code + 2));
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

  std::array<std::byte, 16384> arenaBuffer;
  std::pmr::monotonic_buffer_resource arena(arenaBuffer.data(), arenaBuffer.size());

  // States known to lead nowhere whatever way they were reached (see below).
  struct TDead {
    const TKeyMap* km;
    std::string_view text;
    size_t textHash;
    bool operator==(const TDead& o) const { return km == o.km && text == o.text; }
  };
  struct TDeadHash {
    size_t operator()(const TDead& d) const {
      return d.textHash ^ (std::hash<const void*>()(d.km) * 31);
    }
  };
  std::pmr::unordered_set<TDead, TDeadHash> dead(64, TDeadHash(), std::equal_to<TDead>(), &arena);
  auto remember = [&](const TKeyMap* km, const str& text) {
    char* kept = static_cast<char*>(arena.allocate(text.size() + 1, 1));
    std::copy(text.begin(), text.end(), kept);
    std::string_view view(kept, text.size());
    dead.insert({km, view, std::hash<std::string_view>()(view)});
  };

  // Depth first, with the stack kept here so that no file can exhaust the call stack. A way
  // never enters a keymap that is already on it; `low` is the lowest frame such a refusal
  // below a frame ran into. A frame that found nothing with `low` at or above itself was not
  // held back by the way that led to it, so its state leads nowhere from any way, and later
  // ways into the same state are passed over.
  struct TFrame {
    const TKeyMap* km;
    const str* name;  // of km, as the state names it
    str text;
    std::array<bool, kLockCount> locks;
    uint32_t next;  // into km->lookAhead, or km->mending when the text does not fit
    uint32_t low;
    bool fits;      // expected begins with text
  };
  const size_t keymapCount = Keymaps().size();
  std::pmr::vector<uint32_t> onWay(keymapCount, 0, &arena);  // frame number + 1
  std::pmr::vector<TFrame> stack(&arena);
  stack.reserve(std::min<size_t>(keymapCount, 1024));  // a way holds each keymap once at most
  // Whether a text can still lead to the expected one from km: a text that fits always can;
  // one that does not needs a definition that can mend it, and Backspaces enough.
  auto canLead = [&](const TKeyMap* km, std::string_view text, bool fits) {
    return fits || (!km->mending.empty() && CanStillFit(text, expected, km->backspaces));
  };
  auto enter = [&](const TKeyMap* km, const str* name, str&& text,
                   const std::array<bool, kLockCount>& locks, bool fits) {
    uint32_t depth = static_cast<uint32_t>(stack.size());
    onWay[km->index] = depth + 1;
    stack.push_back({km, name, std::move(text), locks, 0, depth, fits});
  };

  bool fits = StartsWith(expected, state.text);
  if (canLead(top, state.text, fits)) {
    enter(top, &state.keymap, str(state.text), state.locks, fits);
  } else if (Tracing()) {
    trace_->Print("    -1\n");
  }
  TState t;
  size_t work = 0;

  while (!stack.empty()) {
    TFrame& f = stack.back();
    const std::vector<TKeyMap::TLookAhead>& defs = f.km->lookAhead;
    if (f.next == (f.fits ? defs.size() : f.km->mending.size())) {
      uint32_t depth = static_cast<uint32_t>(stack.size() - 1), low = f.low;
      if (low >= depth && depth > 0) remember(f.km, f.text);
      onWay[f.km->index] = 0;
      stack.pop_back();
      if (!stack.empty()) stack.back().low = std::min(stack.back().low, low);
      if (Tracing()) trace_->Text(stack.empty() ? str("    -1\n") : Utf8ToSjis("    再帰結果-1\n"));
      continue;
    }
    const TKeyMap::TLookAhead& def = defs[f.fits ? f.next : f.km->mending[f.next]];
    ++f.next;
    work += 1 + def.events->size();
    if (work > kLookAheadGiveUp) {
      DebugDebugger().Print(
          "key definitions: look-ahead from %s gave up after %zu steps, no miss\n",
          state.keymap.c_str(), work);
      return 0;
    }

    // The text after the definition: unchanged when it only enters a keymap.
    bool simulated = !def.prefixOnly || Tracing();
    if (!simulated) {
      if (f.fits && !f.text.empty()) return 1;
    } else {
      t.text = f.text;
      t.locks = f.locks;
      if (Tracing()) t.keymap = *f.name;
      for (const TEvent& e : *def.events) {
        if (Tracing()) trace_->Print("  ExecEvent %s ->", EventText(e).c_str());
        ExecEvent(t, e);
        if (Tracing()) trace_->Print(" %s\n", StateText(t).c_str());
      }
      if (!t.text.empty() && StartsWith(expected, t.text)) {
        if (Tracing()) trace_->Print("    OK!\n");
        return 1;
      }
    }
    const str& text = simulated ? t.text : f.text;

    // Only a definition that entered another prefix keymap leads on; the way back to GLOBAL
    // is the end of a key sequence.
    const TKeyMap* to = def.target;
    if (!to || to == global || to == f.km) continue;
    bool toFits = simulated ? StartsWith(expected, text) : f.fits;
    if (!canLead(to, text, toFits)) continue;
    if (!dead.empty() && dead.count({to, text, std::hash<std::string_view>()(text)})) continue;
    if (uint32_t at = onWay[to->index]) {
      f.low = std::min(f.low, at - 1);
      continue;
    }
    if (Tracing()) trace_->Text(Utf8ToSjis("   再帰\n"));
    const str* name = &def.events->back().name;
    enter(to, name, simulated ? std::move(t.text) : str(f.text), simulated ? t.locks : f.locks,
          toFits);  // f is not used after this
  }
  return -1;
}

}  // namespace uchiko
