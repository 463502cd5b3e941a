// Reading a key-definition file: keymap, subst and mod statements and key definitions.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "input/key_method_mayu.h"

namespace uchiko {

namespace {

// Both spaces and tabs count as blanks, for trimming statements and for splitting word lists.
constexpr std::string_view kBlanks = " \t";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The line before its first "#" (not a second byte), without the blanks around it.
str StatementOf(std::string_view line) {
  // A negative result means the line has no comment and is kept whole.
  ptrdiff_t hash = FindByte(line, '#');
  if (hash >= 0) line = line.substr(0, static_cast<size_t>(hash));
  return Trim(line, kBlanks, kTrimAll | kTrimLeft | kTrimRight);
}

// Keymap names, modifier names and toggle arguments are compared after this, so case and
// surrounding blanks do not matter: " lock3 " becomes "LOCK3".
str Folded(std::string_view s) { return ToUpper(Trim(s, kBlanks, kTrimAll | kTrimLeft | kTrimRight)); }

strs Words(std::string_view s, std::string_view separators) {
  strs words;
  Split(words, s, separators, true);
  return words;
}

// The text between a prefix and the word's last character.
std::string_view Inner(std::string_view word, size_t prefixSize) {
  // For "&Prefix(M1)" and a prefix size of 8, rest is "M1)" and the last character is dropped,
  // giving "M1".
  std::string_view rest = word.substr(prefixSize);
  return rest.substr(0, LastChar(rest));
}

}  // namespace

// The look-ahead's plan for texts that do not fit (see TKeyMap::mending and backspaces). A
// way on never enters GLOBAL, nor the keymap it comes from, nor any keymap twice.
void CKeyMethodMayu::PlanLookAhead(const std::vector<TKeyMap*>& keymaps, const TKeyMap* global) {
  const size_t n = keymaps.size();
  // A definition counts as an edge only when its last prefix names a loaded keymap other than
  // GLOBAL and its own; every other definition is absent from both the helps propagation and the
  // group graph below.
  auto leadsTo = [global](const TKeyMap& km, const TKeyMap::TLookAhead& def) {
    return def.target && def.target != global && def.target != &km ? def.target : nullptr;
  };

  // Keymaps that can help a text that does not fit: those with a definition that mends, and
  // those with a definition entering one of them.
  std::vector<std::vector<size_t>> enteredFrom(n);
  // work is seeded with each keymap that has a mending definition, and helps is set before a
  // keymap is pushed, so each keymap is pushed at most once.
  std::vector<char> helps(n, 0);
  std::vector<size_t> work;
  for (const TKeyMap* km : keymaps) {
    for (const auto& def : km->lookAhead) {
      if (const TKeyMap* to = leadsTo(*km, def)) enteredFrom[to->index].push_back(km->index);
      if (def.mends && !helps[km->index]) {
        helps[km->index] = 1;
        work.push_back(km->index);
      }
    }
  }
  // The search runs backwards along enteredFrom: if Z mends, Y enters Z and X enters Y, then Z is
  // seeded and Y, then X, are marked.
  while (!work.empty()) {
    size_t k = work.back();
    work.pop_back();
    for (size_t from : enteredFrom[k]) {
      if (!helps[from]) {
        helps[from] = 1;
        work.push_back(from);
      }
    }
  }
  for (TKeyMap* km : keymaps) {
    for (size_t i = 0; i < km->lookAhead.size(); ++i) {
      const auto& def = km->lookAhead[i];
      const TKeyMap* to = leadsTo(*km, def);
      // Indices are pushed in rising order, so mending keeps lookAhead's pattern order.
      if (def.mends || (to && helps[to->index])) km->mending.push_back(static_cast<uint32_t>(i));
    }
  }

  // The most Backspaces along one way: a way stays in a strongly connected group of keymaps
  // (each at most once) until it leaves it for good, so the sum over the group plus the most
  // of any group it leads to bounds it. Groups found by Tarjan's method, without recursion so
  // that a long chain cannot exhaust the stack; a group is complete only after every group it
  // leads to.
  std::vector<size_t> most(n, 0);  // the most Backspaces of one definition
  for (const TKeyMap* km : keymaps) {
    for (const auto& def : km->lookAhead) {
      size_t count = 0;
      // A keymap's figure is its largest single definition, not a sum, because a way uses one
      // definition per keymap it passes: "BS BS ゛" and "BS" give 2.
      for (const TEvent& e : *def.events) count += e.kind == kEventChar && e.value == 8;
      most[km->index] = std::max(most[km->index], count);
    }
  }
  // kNone marks a keymap not yet numbered, or not yet given a group.
  constexpr size_t kNone = SIZE_MAX;
  std::vector<size_t> order(n, kNone), low(n, 0), group(n, kNone), bound(n, 0);
  std::vector<char> open(n, 0);
  std::vector<size_t> pending;                       // visited, group not yet complete
  // This stands in for the recursion: each entry is a keymap being visited and the index of its
  // next definition.
  std::vector<std::pair<size_t, size_t>> calls;      // keymap, next definition
  size_t counter = 0, groups = 0;
  for (size_t root = 0; root < n; ++root) {
    if (order[root] != kNone) continue;
    // visit numbers the keymap, marks it open and starts its frame.
    auto visit = [&](size_t k) {
      order[k] = low[k] = counter++;
      pending.push_back(k);
      open[k] = 1;
      calls.push_back({k, 0});
    };
    visit(root);
    while (!calls.empty()) {
      size_t k = calls.back().first;
      size_t& next = calls.back().second;
      const TKeyMap& km = *keymaps[k];
      if (next < km.lookAhead.size()) {
        // next is advanced before visit, because visit's push_back may move calls and leave the
        // reference dangling.
        const TKeyMap* to = leadsTo(km, km.lookAhead[next++]);
        if (!to) continue;
        size_t t = to->index;
        if (order[t] == kNone) {
          visit(t);  // `next` is not used after this
        } else if (open[t]) {
          // Only open keymaps, whose group is still forming, lower low; edges into groups already
          // complete are ignored.
          low[k] = std::min(low[k], order[t]);
        }
        continue;
      }
      // All definitions of k are done: the frame is popped and its low is passed to the caller, as
      // a recursive return would.
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[k]);
      if (low[k] != order[k]) continue;
      // k heads a group: the keymaps pending from k on.
      size_t first = pending.size() - 1;
      while (pending[first] != k) --first;
      // sum bounds a way that stays in the group, using each member once with its largest
      // definition. after is the largest bound of any group a member enters, and such a group is
      // already complete.
      size_t sum = 0, after = 0;
      for (size_t i = first; i < pending.size(); ++i) {
        group[pending[i]] = groups;
        open[pending[i]] = 0;
        sum += most[pending[i]];
      }
      for (size_t i = first; i < pending.size(); ++i) {
        const TKeyMap& member = *keymaps[pending[i]];
        for (const auto& def : member.lookAhead) {
          const TKeyMap* to = leadsTo(member, def);
          if (to && group[to->index] != groups) after = std::max(after, bound[to->index]);
        }
      }
      // For example, X and Y enter each other with one Backspace each, and both enter Z with none:
      // X and Y get 1 + 1 + 0 = 2.
      for (size_t i = first; i < pending.size(); ++i) bound[pending[i]] = sum + after;
      pending.resize(first);
      ++groups;
    }
  }
  for (TKeyMap* km : keymaps) km->backspaces = bound[km->index];
}

// tables_ starts as an empty table, so Keymaps and FindKeymap work before any Load.
CKeyMethodMayu::CKeyMethodMayu(std::shared_ptr<const CKeyNames> names)
    : names_(std::move(names)), tables_(std::make_shared<TTables>()) {}

const CKeyNames& CKeyMethodMayu::Names() const { return names_ ? *names_ : ProgramKeyNames(); }

uint32_t CKeyMethodMayu::KeyCode(std::string_view name) const { return Names().Code(name); }

uint32_t CKeyMethodMayu::ModifierCode(std::string_view name) const {
  str folded = Folded(name);
  // U and D are pseudo modifiers; any other name goes to the key names in its folded form.
  if (folded == "U") return kUpCode;
  if (folded == "D") return kDownCode;
  return Names().Code(folded);
}

bool CKeyMethodMayu::ParseEvent(std::string_view word, TEvent& event) {
  constexpr std::string_view kToggle = "&Toggle(";
  constexpr std::string_view kPrefix = "&Prefix(";
  event = TEvent();
  if (StartsWith(word, kToggle)) {
    strs fields;
    Split(fields, Inner(word, kToggle.size()), ",", false);
    if (fields.empty() || fields.size() > 2) return false;
    str lock = Folded(fields[0]);
    if (!StartsWith(lock, "LOCK")) return false;
    // Base 0 reads decimal digits, or hex after 0x. Numbers at or above kLockCount are rejected:
    // LOCK10 fails.
    unsigned long n = std::strtoul(lock.c_str() + 4, nullptr, 0);
    if (n >= static_cast<unsigned long>(kLockCount)) return false;
    // With no second field, the toggle flips the lock.
    int mode = kToggleFlip;
    if (fields.size() == 2) {
      str m = Folded(fields[1]);
      if (m == "ON") {
        mode = kToggleOn;
      } else if (m == "OFF") {
        mode = kToggleOff;
      } else {
        return false;
      }
    }
    event.kind = kEventToggle;
    event.value = static_cast<uint32_t>(n);
    event.mode = mode;
    return true;
  }
  if (StartsWith(word, kPrefix)) {
    event.kind = kEventPrefix;
    event.name = Folded(Inner(word, kPrefix.size()));
    return true;
  }
  // "&BS" and "BS" both give Backspace, which is code 8, matched in any case.
  if (StartsWith(word, "&")) word.remove_prefix(1);
  event.kind = kEventChar;
  event.value = ToUpper(word) == "BS" ? 8u : CharCodeAt(word, 0);
  return true;
}

bool CKeyMethodMayu::Load(const strs& lines) {
  // Everything is built into a fresh table, and tables_ is replaced only at the end, so a false
  // return keeps the tables loaded before.
  auto tables = std::make_shared<TTables>();
  TKeyMaps& keymaps = tables->keymaps;
  // Definitions before any keymap statement go to GLOBAL.
  str current(kGlobal);
  // Every mod statement in the file collects here, and each later keymap without a parent starts
  // from this set.
  TModSet globalMods;
  // The keymap statements refer to; created empty on first use.
  auto keymap = [&keymaps](const str& name) -> TKeyMap& { return keymaps[name]; };

  for (size_t i = 1; i < lines.size(); ++i) {
    str line = StatementOf(lines[i]);
    if (line.empty()) continue;
    std::string_view s = line;

    if (StartsWith(s, "keymap ")) {
      strs fields;
      Split(fields, Trim(s.substr(7), kBlanks, kTrimAll | kTrimLeft | kTrimRight), ":", false);
      if (fields.empty()) return false;
      str name = Folded(fields[0]);
      // A keymap nobody could refer to is a broken file, not a keymap.
      if (name.empty()) return false;
      str parent = fields.size() > 1 ? Folded(fields[1]) : str();
      current = name;
      // A repeated keymap statement only switches current; the name, parent and mods from its
      // first statement stay.
      if (keymaps.find(name) == keymaps.end()) {
        // The parent's mods are copied now, so later mod statements in the parent do not reach
        // this keymap. An undeclared parent is created empty here.
        TModSet mods = parent.empty() ? globalMods : keymap(parent).mods;
        TKeyMap& km = keymap(name);
        km.name = name;
        km.parent = parent;
        km.mods = std::move(mods);
      }
      continue;
    }

    // "subst A B = C" makes A and B act as C in the current keymap. emplace keeps the first target
    // of a code named twice.
    if (StartsWith(s, "subst ")) {
      ptrdiff_t eq = FindByte(s, '=');
      if (eq < 0) continue;
      uint32_t target = KeyCode(s.substr(static_cast<size_t>(eq) + 1));
      TKeyMap& km = keymap(current);
      strs names = Words(s.substr(6, static_cast<size_t>(eq) - 6), kBlanks);
      for (const str& n : names) km.subst.emplace(KeyCode(n), target);
      continue;
    }

    // This test must come before "mod ", which would also match. A removal also leaves globalMods,
    // so keymaps declared later lack the code.
    if (StartsWith(s, "mod -=")) {
      TKeyMap& km = keymap(current);
      strs names = Words(s.substr(6), kBlanks);
      for (const str& n : names) {
        uint32_t code = KeyCode(n);
        globalMods.erase(code);
        km.mods.erase(code);
      }
      continue;
    }

    if (StartsWith(s, "mod ")) {
      TKeyMap& km = keymap(current);
      strs names = Words(s.substr(4), kBlanks);
      for (const str& n : names) {
        uint32_t code = KeyCode(n);
        globalMods.insert(code);
        km.mods.insert(code);
      }
      continue;
    }

    // A key definition: pattern = events.
    ptrdiff_t eq = FindByte(s, '=');
    // Lines that are no statement and have no '=' are skipped.
    if (eq < 0) continue;
    str patternText = Trim(s.substr(0, static_cast<size_t>(eq)), kBlanks, kTrimAll | kTrimLeft | kTrimRight);
    str eventText = Trim(s.substr(static_cast<size_t>(eq) + 1), kBlanks, kTrimAll | kTrimLeft | kTrimRight);

    TPattern pattern;
    if (!patternText.empty()) {
      strs fields;
      // "Shift-U-A" gives the mods Shift and kUpCode with the key A, because only the last field
      // is the key. An empty pattern keeps key 0 and no mods.
      Split(fields, patternText, "-", false);
      for (size_t f = 0; f + 1 < fields.size(); ++f) pattern.mods.insert(ModifierCode(fields[f]));
      pattern.key = KeyCode(fields[fields.size() - 1]);
    }

    TEvents events;
    for (const str& word : Words(eventText, " ")) {
      TEvent ev;
      // Reading stops at the first malformed word; the events before it are kept.
      if (!ParseEvent(word, ev)) break;
      events.push_back(std::move(ev));
    }
    // For a duplicate pattern in one keymap, the first definition stays.
    keymap(current).defs.emplace(std::move(pattern), std::move(events));
  }

  auto resolve = [&keymaps](const str& name) -> const TKeyMap* {
    auto it = keymaps.find(name);
    return it == keymaps.end() ? nullptr : &it->second;
  };
  std::vector<TKeyMap*> byIndex;
  for (auto& [name, km] : keymaps) {
    // Indices follow the name order of the map, from 0, matching byIndex.
    km.index = byIndex.size();
    byIndex.push_back(&km);
    km.parentMap = km.parent.empty() ? nullptr : resolve(km.parent);
    for (auto& [pattern, events] : km.defs) {
      bool onlyBackspaces = true, prefixOnly = true, mends = false;
      const TKeyMap* target = nullptr;
      for (TEvent& e : events) {
        // The last prefix event sets target; an unknown name leaves prefixMap and target null.
        if (e.kind == kEventPrefix) target = e.prefixMap = resolve(e.name);
        prefixOnly = prefixOnly && e.kind == kEventPrefix;
        bool backspace = e.kind == kEventChar && e.value == 8;
        onlyBackspaces = onlyBackspaces && backspace;
        mends = mends || (e.kind == kEventChar && (backspace || e.value == 0x814A ||
                                                   e.value == 0x814B));  // ゛ ゜
      }
      // Such definitions stay out of lookAhead; the plain search in the tests skips them the same
      // way.
      if (onlyBackspaces) continue;  // an empty list too
      km.lookAhead.push_back({&events, prefixOnly, mends, target});
    }
  }
  // This needs every lookAhead list and index filled in, so it runs only after the loop.
  PlanLookAhead(byIndex, resolve(str(kGlobal)));
  tables_ = std::move(tables);
  return true;
}

const CKeyMethodMayu::TKeyMaps& CKeyMethodMayu::Keymaps() const { return tables_->keymaps; }

const CKeyMethodMayu::TKeyMap* CKeyMethodMayu::FindKeymap(std::string_view name) const {
  auto it = tables_->keymaps.find(name);
  return it == tables_->keymaps.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- trace text

str CKeyMethodMayu::CodeName(uint32_t code) const {
  if (code == 0) return str();
  if (code == kUpCode) return "Up";
  if (code == kDownCode) return "Dn";
  str name = Names().Name(code);
  // Codes without a name print in hex, such as "?7F".
  return name.empty() ? Format("?%02X", code) : name;
}

str CKeyMethodMayu::PatternText(const TPattern& pattern) const {
  str out = Format("(%02X:%s:", pattern.key, CodeName(pattern.key).c_str());
  for (uint32_t m : pattern.mods) out += Format("%s-", CodeName(m).c_str());
  // The trailing ':' or '-' becomes ')': key 0x41 named A with Shift gives "(41:A:Shift)", and
  // with no mods "(41:A)".
  out.back() = ')';
  return out;
}

str CKeyMethodMayu::EventText(const TEvent& event) {
  switch (event.kind) {
    case kEventChar:
      return event.value == 8 ? str("CHAR BS") : "CHAR " + CodeToText(event.value);
    case kEventToggle: {
      static const char* const kModes[] = {"", "on!", "off", "tog"};
      // A mode outside 1 to 3 prints an empty mode.
      int mode = event.mode >= 1 && event.mode <= 3 ? event.mode : 0;
      return Format("TOGGLE %d:%s", static_cast<int>(event.value), kModes[mode]);
    }
    case kEventPrefix:
      return "PREFIX " + event.name;
    default:
      return "??? ";
  }
}

str CKeyMethodMayu::StateText(const TState& state) {
  str out = Format("(now(%s) keymap(%s) lock(", state.text.c_str(), state.keymap.c_str());
  // Locks 0 to 9 print in order: with only lock 1 on, the result is "0100000000".
  for (bool on : state.locks) out += on ? '1' : '0';
  out += ")) ";
  return out;
}

}  // namespace uchiko
