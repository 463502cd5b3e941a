/*
 * Generates random sentences from a grammar of named rules. Load splits the lines into sections
 * and alternatives, compiles each alternative into text and group pieces, and then points every
 * choice at its rule inside rules_, which is why copying is deleted. Generate expands main into
 * whole sentences until the length is met. Expand recurses through the groups, draws from
 * GlobalRandom and records bindings in bindings_. Errors go to GrammarErrors, and the depth, the
 * expansion count and the sentence size are all bounded. Problems checks the compiled rules
 * without generating.
 */
#include "sources/gene_stage.h"

#include <algorithm>
#include <set>

#include "sources/random.h"

namespace uchiko {

namespace {

// The clamp keeps an index at or below the string's end, even for a character cut short there.
size_t NextIndex(std::string_view s, size_t i) { return std::min(NextCharIndex(s, i), s.size()); }

}  // namespace

std::unique_ptr<CStageBase> MakeGeneStage() { return std::make_unique<CGeneStage>(); }

bool CGeneStage::Load(const strs& lines, int flags) {
  rules_.clear();
  bindings_.clear();
  info_ = TLoadInfo();
  // Alternatives that come before any section belong to main.
  TRule* current = &rules_["main"];
  current->name = "main";
  CWord word;
  for (size_t i = 1; i < lines.size(); ++i) {
    const str& line = lines[i];
    const int kind = ParseWordLine(line, word, &info_);
    if (kind == '%') {
      // Drops the tab and '%' of a section line such as "\t%who" and keeps the rest as written,
      // trailing blanks included.
      const str name = line.substr(2);
      // A repeated section name returns the same rule, so the alternatives of both sections
      // collect there.
      current = &rules_[name];
      current->name = name;
    } else if (kind == kWordLine) {
      current->alternatives.push_back({word.text, Compile(word.text)});
    }
  }
  // Names are resolved once every section is known: a rule may be used before its section.
  for (auto& [name, rule] : rules_)
    for (TAlternative& alternative : rule.alternatives)
      for (TPiece& piece : alternative.pieces)
        for (TChoice& choice : piece.choices) Resolve(choice);
  // std::map nodes do not move when keys are added, so this pointer stays valid until the next
  // Load.
  main_ = &rules_["main"];
  ShowLoadInfo(info_, flags);
  // main was inserted above, so this is always true; a grammar without alternatives fails only
  // when generating.
  return !rules_.empty();
}

std::vector<CGeneStage::TPiece> CGeneStage::Compile(const str& text) {
  std::vector<TPiece> pieces;
  str literal;
  auto flush = [&] {
    if (literal.empty()) return;
    TPiece piece;
    piece.text = std::move(literal);
    pieces.push_back(std::move(piece));
    literal.clear();
  };
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t next = NextIndex(text, i);
    const bool single = next - i == 1;
    // Only a single-byte backslash escapes, so a double-byte character whose second byte equals a
    // backslash stays a character.
    if (single && text[i] == '\\') {
      // The escaped character may be a two-byte one; a backslash at the end copies nothing.
      i = next;
      if (i < n) {
        const size_t after = NextIndex(text, i);
        literal.append(text, i, after - i);
        i = after;
      }
      continue;
    }
    if (!(single && text[i] == '<')) {
      literal.append(text, i, next - i);
      i = next;
      continue;
    }
    flush();
    TPiece group;
    group.kind = TPiece::Group;
    str item;
    // A lone "!" is dropped. With several "!" items, the last one sets the binding.
    auto endItem = [&] {
      if (item.empty()) return;
      if (item[0] == '!') {
        if (item.size() > 1) group.binding = kBindingPrefix + item.substr(1);
      } else {
        group.choices.push_back({item});
      }
      item.clear();
    };
    size_t j = next;
    while (j < n) {
      const size_t k = NextIndex(text, j);
      // Blanks are skipped inside an item, so "<w h o>" names "who"; '<' and '\' are ordinary
      // here.
      if (k - j == 1 && (text[j] == ' ' || text[j] == ',' || text[j] == '>')) {
        const char mark = text[j];
        j = k;
        if (mark == ' ') continue;
        endItem();
        if (mark == '>') break;
        continue;
      }
      item.append(text, j, k - j);
      j = k;
    }
    // An unclosed group loses its last item: only items ended by a comma count.
    if (group.choices.empty()) {
      group.kind = TPiece::InvalidGroup;
      // The message quotes the alternative from '<' to its end, e.g. "InvalidGroup <>後<who>".
      group.text = "InvalidGroup " + text.substr(i);
      group.binding.clear();
    }
    pieces.push_back(std::move(group));
    i = j;
  }
  flush();
  return pieces;
}

void CGeneStage::Resolve(TChoice& choice) const {
  // A "null" choice expands to nothing and draws no random number.
  choice.isNull = choice.name == "null";
  auto it = rules_.find(choice.name);
  choice.rule = it == rules_.end() ? nullptr : &it->second;
}

bool CGeneStage::Failed() const { return !GrammarErrors().empty(); }

void CGeneStage::Fail(str message, str& out) {
  out += message;
  GrammarErrors().Add(std::move(message));
}

void CGeneStage::Expand(const TChoice& choice, int depth, str& out) {
  if (choice.isNull) return;
  // The count covers the whole Generate: for length 1 the limit is 2^20 + 64.
  if (++expansions_ > expansionLimit_)
    return Fail("401:TooManyExpansions! in (" + choice.name + ") ", out);
  if (depth > kMaxDepth) return Fail("400:InfiniteRecursiveCall! in (" + choice.name + ") ", out);
  // Bindings hide rules of the same name; only names with the prefix can be bound.
  if (!choice.name.empty() && choice.name[0] == kBindingPrefix) {
    auto bound = bindings_.find(choice.name);
    if (bound != bindings_.end()) {
      out += bound->second;
      return;
    }
  }
  if (!choice.rule || choice.rule->alternatives.empty())
    return Fail("<" + choice.name + "> is empty!", out);

  const std::vector<TAlternative>& alternatives = choice.rule->alternatives;
  const TAlternative& alternative =
      alternatives[RandomBelow(GlobalRandom(), static_cast<uint32_t>(alternatives.size()))];
  // The output starts from here, so an invalid group erases this alternative's partial text before
  // its message is appended.
  const size_t start = out.size();
  for (const TPiece& piece : alternative.pieces) {
    if (piece.kind == TPiece::InvalidGroup) {
      out.resize(start);
      return Fail(piece.text, out);
    }
    if (piece.kind == TPiece::Text) {
      out += piece.text;
    } else {
      const TChoice& pick =
          piece.choices[RandomBelow(GlobalRandom(), static_cast<uint32_t>(piece.choices.size()))];
      const size_t from = out.size();
      Expand(pick, depth + 1, out);
      // The pick's expansion is bound even when it is empty. Its bytes count toward
      // kMaxSentenceBytes, so bindings that double themselves are caught.
      if (!piece.binding.empty()) {
        boundBytes_ += out.size() - from;
        bindings_[piece.binding].assign(out, from, str::npos);
      }
      // An error ends the sentence, so later groups are never expanded.
      if (Failed()) return;
    }
    if (out.size() + boundBytes_ > kMaxSentenceBytes)
      return Fail("402:SentenceTooLong! in (" + choice.name + ") ", out);
  }
}

bool CGeneStage::Generate(strs& out, unsigned length) {
  // Length 0 returns before any draw or error reset.
  if (length == 0) return true;
  strs& errors = GrammarErrors();
  const TChoice mainChoice{"main", false, main_};
  expansions_ = 0;
  expansionLimit_ = kBaseExpansions + kExpansionsPerChar * length;
  const size_t firstPiece = out.size();
  uint64_t total = 0;
  unsigned emptyInRow = 0;
  str sentence;
  do {
    // Errors and bindings are reset for each sentence, so a binding never carries over into the
    // next one.
    errors.Clear();
    bindings_.clear();
    boundBytes_ = 0;
    sentence.clear();
    if (main_) {
      Expand(mainChoice, 0, sentence);
    } else {
      Fail("<main> is empty!", sentence);  // never loaded
    }
    const size_t count = CharCount(sentence);
    if (!Failed()) {
      emptyInRow = count == 0 ? emptyInRow + 1 : 0;
      if (emptyInRow >= kMaxEmptySentences) {
        // The empty pieces of this call carry nothing; the error alone is clearer.
        while (out.size() > firstPiece && out.back().empty()) out.Delete(out.size() - 1);
        Fail("403:OnlyEmptySentences! in (main) ", sentence);
      }
    }
    if (Failed()) {
      str text;
      // Each message is followed by kErrorSeparator, and all of them go into one piece.
      for (const str& message : errors) text += message + kErrorSeparator;
      out.Add(std::move(text));
      return false;
    }
    out.Add(sentence);
    // Only whole sentences are added, so the total may exceed length.
    total += count;
  } while (total < length);
  return true;
}

strs CGeneStage::RuleNames() const {
  strs names;
  for (const auto& [name, rule] : rules_) names.Add(name);
  return names;
}

strs CGeneStage::Alternatives(const str& rule) const {
  strs texts;
  auto it = rules_.find(rule);
  if (it != rules_.end())
    for (const TAlternative& alternative : it->second.alternatives) texts.Add(alternative.text);
  return texts;
}

strs CGeneStage::Problems() const {
  // The first pass collects every bound name in the grammar, so a use of "@x" counts as known if
  // any group binds it.
  std::set<str> bound;
  for (const auto& [name, rule] : rules_)
    for (const TAlternative& alternative : rule.alternatives)
      for (const TPiece& piece : alternative.pieces)
        if (!piece.binding.empty()) bound.insert(piece.binding);
  strs problems;
  auto report = [&](const str& rule, const str& message) {
    str line = "%" + rule + ": " + message;
    // Repeated faults are reported once: two uses of the same empty rule give one line.
    if (problems.IndexOf(line) < 0) problems.Add(line);
  };
  if (main_ && main_->alternatives.empty()) report("main", "<main> is empty!");
  for (const auto& [name, rule] : rules_) {
    for (const TAlternative& alternative : rule.alternatives) {
      for (const TPiece& piece : alternative.pieces) {
        if (piece.kind == TPiece::InvalidGroup) report(name, piece.text);
        for (const TChoice& choice : piece.choices) {
          if (choice.isNull || bound.count(choice.name)) continue;
          if (!choice.rule || choice.rule->alternatives.empty())
            report(name, "<" + choice.name + "> is empty!");
        }
      }
    }
  }
  return problems;
}

}  // namespace uchiko
