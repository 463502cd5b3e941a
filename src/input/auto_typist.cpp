#include "input/auto_typist.h"

#include <algorithm>
#include <set>

#include "input/key_method_mayu.h"
#include "input/keyboard.h"

namespace uchiko {

namespace {

constexpr size_t kLookAhead = 16;

str Expected(std::string_view rest) { return ToHiragana(SubChars(rest, 0, kLookAhead)); }

TStroke MakeStroke(str label, std::vector<uint8_t> keys, uint32_t type) {
  CSimulatedKeyboard kb(type);
  CKeyInput input(&kb);
  TStroke s{std::move(label), keys, {}};
  auto play = [&](uint8_t key, bool down) {
    down ? kb.Press(key) : kb.Release(key);
    input.Update(key);
    s.events.push_back(input.Event());
  };
  for (uint8_t k : keys) play(k, true);
  play(keys.back(), false);
  for (size_t i = keys.size() - 1; i-- > 0;) play(keys[i], false);
  return s;
}

// Keys no stroke may use: they delete, abort or switch the layout.
bool Forbidden(uint32_t vk) {
  return vk == 0 || vk > 0xEF || vk == kVkBack || vk == kVkEscape || vk == kVkCapital;
}

}  // namespace

CAutoTypist::CAutoTypist(const CRoma& roma) {
  const auto* mayu = dynamic_cast<const CKeyMethodMayu*>(roma.Method());
  if (!mayu) {
    // Romaji tables and the direct buffer: printable characters on the US layout, in order.
    for (int c = 0x20; c < 0x7F; ++c) {
      uint8_t vk = 0;
      bool shift = false;
      if (!KeyForChar(c, false, vk, shift)) continue;
      std::vector<uint8_t> keys;
      if (shift) keys.push_back(kVkShift);
      keys.push_back(vk);
      candidates_.push_back(MakeStroke(str(1, static_cast<char>(c)), keys, 0));
    }
    return;
  }
  japanese_ = true;
  // Every key and modifier the keymaps name, and the physical keys substituted for them.
  std::set<uint32_t> keys, mods;
  for (const auto& [name, km] : mayu->Keymaps()) {
    for (uint32_t m : km.mods) mods.insert(m);
    for (const auto& [from, to] : km.subst) {
      keys.insert(from);
      if (km.mods.count(to)) mods.insert(from);
    }
    for (const auto& [pattern, events] : km.defs) {
      keys.insert(pattern.key);
      for (uint32_t m : pattern.mods) mods.insert(m);
    }
  }
  std::vector<uint32_t> modKeys;
  for (uint32_t m : mods)
    if (!Forbidden(m)) modKeys.push_back(m);
  auto name = [mayu](uint32_t code) { return mayu->CodeName(code); };
  for (uint32_t k : keys) {
    if (Forbidden(k)) continue;
    if (ToChar(TKeyState(k), true) == kVkEscape) continue;
    candidates_.push_back(MakeStroke(name(k), {static_cast<uint8_t>(k)}, kJapaneseKeyboardType));
  }
  for (uint32_t m : modKeys)
    for (uint32_t k : keys) {
      if (Forbidden(k) || k == m) continue;
      candidates_.push_back(MakeStroke(name(m) + "+" + name(k),
                                       {static_cast<uint8_t>(m), static_cast<uint8_t>(k)},
                                       kJapaneseKeyboardType));
    }
}

int PlayStroke(CRoma& roma, str& rest, const TStroke& stroke, bool correction) {
  int lowest = 0;
  for (const TKeyState& ks : stroke.events) {
    if (rest.empty()) break;
    const str expected = Expected(rest);
    roma.Feed(ks, expected);
    const int j = roma.Judge(expected, correction);
    lowest = std::min(lowest, j);
    if (j > 0) {
      size_t offset = 0;
      SubChars(rest, static_cast<size_t>(j), 0, &offset);
      rest.erase(0, offset);
      roma.Clear();
    }
  }
  return lowest;
}

namespace {

// What a stroke may change: the pending input, and a key-definition method's keymap and locks.
str Signature(CRoma& roma, std::string_view rest) {
  str sig = roma.Display(Expected(rest));
  if (const auto* mayu = dynamic_cast<const CKeyMethodMayu*>(roma.Method()))
    sig += "\t" + CKeyMethodMayu::StateText(mayu->State());
  return sig;
}

}  // namespace

bool CAutoTypist::Search(const CRoma& roma, const str& signature, const str& rest,
                         bool correction, int depthLeft, std::vector<const TStroke*>& path,
                         size_t& budget) const {
  if (depthLeft == 0) return false;
  const size_t before = rest.size();
  const bool halfWidth = !rest.empty() && !IsLeadByte(static_cast<unsigned char>(rest[0]));
  for (const TStroke& s : candidates_) {
    // Capitals give the same romaji as small letters; only tried where the case is typed.
    if (!japanese_ && !halfWidth && s.label.size() == 1 && s.label[0] >= 'A' && s.label[0] <= 'Z')
      continue;
    if (budget == 0) return false;
    --budget;
    std::unique_ptr<CRoma> next = roma.Clone();
    if (!next) return false;
    str left = rest;
    if (PlayStroke(*next, left, s, correction) < 0) continue;
    path.push_back(&s);
    if (left.size() < before) return true;
    // A stroke that changed nothing leads nowhere new.
    if (depthLeft > 1) {
      const str after = Signature(*next, left);
      if (after != signature && Search(*next, after, left, correction, depthLeft - 1, path, budget))
        return true;
    }
    path.pop_back();
  }
  return false;
}

std::vector<const TStroke*> CAutoTypist::Next(const CRoma& roma, std::string_view rest,
                                              bool correction) const {
  std::vector<const TStroke*> path;
  if (rest.empty()) return path;
  const str r(rest.substr(0, std::min<size_t>(rest.size(), 64)));
  // Romaji: the first spelling in character order, as `spellings` lists it. Key definitions:
  // shallow first, so that no idle key (a thumb key pressed alone) comes before the real
  // ones. The budget bounds a character no key types.
  size_t budget = kMaxTries;
  std::unique_ptr<CRoma> root = roma.Clone();
  if (!root) return path;
  const str signature = Signature(*root, r);
  for (int depth = japanese_ ? 1 : kMaxDepth; depth <= kMaxDepth && budget > 0; ++depth) {
    if (Search(*root, signature, r, correction, depth, path, budget)) return path;
    path.clear();
  }
  return path;
}

const TStroke* CAutoTypist::Wrong(const CRoma& roma, std::string_view rest, bool correction) const {
  const str r(rest.substr(0, std::min<size_t>(rest.size(), 64)));
  for (const TStroke& s : candidates_) {
    std::unique_ptr<CRoma> next = roma.Clone();
    if (!next) return nullptr;
    str left = r;
    if (PlayStroke(*next, left, s, correction) < 0) return &s;
  }
  return nullptr;
}

}  // namespace uchiko
