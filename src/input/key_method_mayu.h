// The key-definition input method for direct kana input: keymaps of key patterns (a key with
// the modifiers held) and the events they trigger (characters, lock toggles, prefix keymaps),
// read from a key-definition file, and the engine that runs them key by key and judges the
// produced text with a look-ahead of one key (through prefix keymaps) for voiced marks.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "input/key_method.h"
#include "input/key_names.h"
#include "support/debug_output.h"
#include "support/text.h"

namespace uchiko {

class CKeyMethodMayu : public CKeyMethodBase {
public:
  // Pseudo codes used as modifiers.
  static constexpr uint32_t kUpCode = 0x10000;    // the key went up ("U")
  static constexpr uint32_t kDownCode = 0x10001;  // "D": accepted, never produced
  static constexpr uint32_t kLockCode = 0x20000;  // + n: lock n is on
  static constexpr int kLockCount = 10;

  // The look-ahead searches every way on (see CheckLoop) and leaves out, from what the file
  // says alone, the keymaps and definitions that cannot lead to the expected text; real
  // layouts then need at most a few hundred steps (a definition tried: 1 plus its events).
  // Only a file made to be searched for ever reaches this bound, and a search that does
  // decides nothing: the typist is not charged a miss, and the debugger output says so.
  static constexpr size_t kLookAheadGiveUp = 200000;

  static constexpr std::string_view kGlobal = "GLOBAL";

  using TModSet = std::set<uint32_t>;

  struct TPattern {
    uint32_t key = 0;  // 0: no key
    TModSet mods;      // exactly these modifiers
    auto operator<=>(const TPattern&) const = default;
    bool operator==(const TPattern&) const = default;
  };

  struct TKeyMap;

  enum : int { kEventChar = 1, kEventToggle = 2, kEventPrefix = 3 };
  enum : int { kToggleOn = 1, kToggleOff = 2, kToggleFlip = 3 };

  struct TEvent {
    int kind = 0;
    uint32_t value = 0;  // character: Shift_JIS code (8 = Backspace); toggle: lock number
    int mode = 0;        // toggle only
    str name;            // prefix only: keymap name, upper case
    // Prefix only, resolved when the file is loaded: the keymap `name` names, or null.
    const TKeyMap* prefixMap = nullptr;
    bool operator==(const TEvent& o) const {
      return kind == o.kind && value == o.value && mode == o.mode && name == o.name;
    }
  };
  using TEvents = std::vector<TEvent>;

  struct TKeyMap {
    str name;    // upper case; empty for a keymap created implicitly
    str parent;  // searched next when a pattern is not defined here
    std::map<TPattern, TEvents> defs;
    TModSet mods;                         // codes that act as modifiers in this keymap
    std::map<uint32_t, uint32_t> subst;   // physical code -> the code it acts as
    // Resolved when the file is loaded: the keymap named by `parent` in the same table, and
    // the definitions the look-ahead tries (not empty, not only Backspace), in pattern order.
    const TKeyMap* parentMap = nullptr;
    struct TLookAhead {
      const TEvents* events;
      // Only enters a keymap: nothing to simulate.
      bool prefixOnly;
      // Has a Backspace or a voiced or semi-voiced mark: can change a character already typed.
      // Without one a definition only appends, and a text that does not fit stays so.
      bool mends;
      // The keymap the last prefix event enters; null without one or for an unknown name.
      const TKeyMap* target;
    };
    std::vector<TLookAhead> lookAhead;
    // What the look-ahead needs of a text that does not fit, worked out at load time:
    // the definitions that can help it (indices into lookAhead: those that mend, and those
    // that enter a keymap whose own list is not empty), and the most Backspaces one way on
    // from here can apply.
    std::vector<uint32_t> mending;
    size_t backspaces = 0;
    size_t index = 0;  // position in the table, for per-search marks
  };
  using TKeyMaps = std::map<str, TKeyMap, std::less<>>;

  struct TState {
    str text;                         // characters produced since the last Clear
    str keymap = str(kGlobal);        // current keymap
    std::array<bool, kLockCount> locks{};
    bool operator==(const TState&) const = default;
  };

  // Names are looked up in `names`; without them in the program's key-name file, read at the
  // first lookup.
  explicit CKeyMethodMayu(std::shared_ptr<const CKeyNames> names = nullptr);

  bool Load(const strs& lines) override;
  void Reset() override;
  void Clear() override;
  int KeyInput(const TKeyState& ks) override;
  int Judge(const str& expected, bool correction) override;
  str Display() override { return state_.text; }
  std::unique_ptr<CKeyMethodBase> Clone() const override;

  // One key event through the current keymap (Backspace presses included).
  void KeyMain(const TKeyState& ks);
  // Applies one event to a state: 0, or -1 for a toggle of a lock that does not exist.
  static int ExecEvent(TState& state, const TEvent& event);
  // Whether one more key (through prefix keymaps) can make the state's text a beginning of
  // `expected`: 1 when it can, -1 when it cannot. Every definition of the state's keymap is
  // tried; one that enters another keymap, not GLOBAL and not one already on the way there,
  // goes on from that keymap. 0 when the search gave up at kLookAheadGiveUp (noted on the
  // debugger output): undecided, which Judge does not count as a miss.
  int CheckLoop(const TState& state, std::string_view expected) const;

  // Reads one event word of a definition; false when it is malformed.
  static bool ParseEvent(std::string_view word, TEvent& event);

  uint32_t KeyCode(std::string_view name) const;
  uint32_t ModifierCode(std::string_view name) const;
  // For trace text.
  str CodeName(uint32_t code) const;
  str PatternText(const TPattern& pattern) const;
  static str EventText(const TEvent& event);
  static str StateText(const TState& state);

  const TKeyMaps& Keymaps() const;
  const TKeyMap* FindKeymap(std::string_view name) const;
  // The definition a pattern triggers in a keymap or its parents; null when none.
  const TEvents* Lookup(const TKeyMap& km, const TPattern& pattern) const;
  // The pattern a key event forms in a keymap.
  TPattern EventPattern(const TKeyMap& km, const TKeyState& ks, const TState& state) const;

  const TState& State() const { return state_; }
  void SetState(const TState& state) { state_ = state; }

  // Trace lines go here; the default discards them without formatting.
  void SetTrace(Czprintf* trace) {
    trace_ = trace ? trace : &DebugNull();
    tracing_ = trace_ != &DebugNull();
  }

private:
  const CKeyNames& Names() const;
  static void PlanLookAhead(const std::vector<TKeyMap*>& keymaps, const TKeyMap* global);
  bool Tracing() const { return tracing_; }

  struct TTables {
    TKeyMaps keymaps;
  };

  std::shared_ptr<const CKeyNames> names_;
  std::shared_ptr<const TTables> tables_;
  TState state_;
  Czprintf* trace_ = &DebugNull();
  bool tracing_ = false;
};

}  // namespace uchiko
