// The grammar generator: sentences expanded at random from the rules of a "GENERATE" file.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sources/stage.h"

namespace uchiko {

class CGeneStage : public CStageBase {
public:
  CGeneStage() = default;
  // The rules point into each other.
  CGeneStage(const CGeneStage&) = delete;
  CGeneStage& operator=(const CGeneStage&) = delete;

  // Expansion may nest this deep below "main" (depth 0).
  static constexpr int kMaxDepth = 256;
  // Follows every message of the error piece.
  static constexpr const char* kErrorSeparator = "    ";
  // "!who" in a group binds the name "@who".
  static constexpr char kBindingPrefix = '@';

  // Bounds for grammars that would otherwise never finish, each reported as a grammar error:
  // this many sentences in a row without a character,
  static constexpr unsigned kMaxEmptySentences = 10000;
  // more than this many bytes in one sentence (its text and what it binds),
  static constexpr size_t kMaxSentenceBytes = size_t(1) << 20;
  // more expansions in one Generate than kBaseExpansions + kExpansionsPerChar * length.
  static constexpr uint64_t kBaseExpansions = uint64_t(1) << 20;
  static constexpr uint64_t kExpansionsPerChar = 64;

  bool Load(const strs& lines, int flags) override;
  bool SaveWeak(const str& path, std::string* error = nullptr) override { return false; }
  bool Generate(strs& out, unsigned length) override;
  bool IsEmpty() const override { return false; }

  const TLoadInfo& Info() const { return info_; }
  // Rule names in order, and the alternatives of one rule as written (after "う゛" -> "ヴ").
  strs RuleNames() const;
  strs Alternatives(const str& rule) const;
  // Faults found without generating, one message each in the generator's own words prefixed
  // with the rule ("%who: <what> is empty!"): names that are neither a rule nor bound by any
  // group, used rules without alternatives, groups without choices. Random generation may
  // take long to reach a fault in a rarely chosen alternative; this finds them all.
  strs Problems() const;

private:
  struct TRule;
  // A choice of a group: a rule or binding name, resolved to its rule at load.
  struct TChoice {
    str name;
    bool isNull = false;
    const TRule* rule = nullptr;
  };
  // A piece of an alternative: literal text, a group, or a group without choices.
  struct TPiece {
    enum Kind { Text, Group, InvalidGroup } kind = Text;
    str text;  // Text: the characters; InvalidGroup: the error message
    std::vector<TChoice> choices;
    str binding;  // "" when the group binds nothing
  };
  struct TAlternative {
    str text;
    std::vector<TPiece> pieces;
  };
  struct TRule {
    str name;
    std::vector<TAlternative> alternatives;
  };

  static std::vector<TPiece> Compile(const str& text);
  void Resolve(TChoice& choice) const;
  // Appends the expansion of choice to out. After an error out holds nothing useful.
  void Expand(const TChoice& choice, int depth, str& out);
  void Fail(str message, str& out);
  bool Failed() const;

  std::map<str, TRule> rules_;
  const TRule* main_ = nullptr;
  std::map<str, str> bindings_;
  TLoadInfo info_;

  // Per Generate / per sentence counters for the bounds.
  uint64_t expansions_ = 0;
  uint64_t expansionLimit_ = 0;
  size_t boundBytes_ = 0;
};

}  // namespace uchiko
