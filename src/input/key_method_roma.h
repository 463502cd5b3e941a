// The romaji input method: a romaji table (spelling -> kana, one pair a line) and the matcher
// that judges the letters typed since the last completion against every spelling of the
// expected text, including the combined spellings of followed entries (n’ for ん) and the
// doubled consonant for っ.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "input/key_method.h"
#include "support/text.h"

namespace uchiko {

class CKeyMethodRoma : public CKeyMethodBase {
public:
  struct TRomval {
    str kana;              // hiragana, ヴ stored as う゛
    str romaji;            // the spelling, without a trailing ’
    bool followed = false; // valid only together with what follows
    uint32_t order = 0;    // position among the entries of the file
  };

  struct TCandidate {
    unsigned count;  // characters of the expected text it completes
    str spelling;    // the letters to type for it
  };

  // What a judgement finds for the typed letters.
  struct TSpellingMatch {
    int count = -1;        // characters completed by the first candidate spelled exactly so; -1 none
    bool pending = false;  // some candidate begins with the typed letters
  };

  using Table = std::multimap<str, TRomval, std::less<>>;
  using Spellings = std::map<str, str, std::less<>>;

  // Expected characters a judgement looks at; the typing state passes 16. Longer texts are
  // cut so that one judgement stays bounded.
  static constexpr size_t kMaxLookAhead = 64;

  bool Load(const strs& lines) override;
  void Reset() override;
  void Clear() override;
  int KeyInput(const TKeyState& ks) override;
  int Judge(const str& expected, bool correction) override;
  str Display() override { return committed_ + typed_; }
  std::unique_ptr<CKeyMethodBase> Clone() const override;

  // Every candidate for the beginning of `text`, in the order a judgement scans them, at most
  // `limit` (then *truncated is set). Counts are in characters of `text`. The list can grow
  // fast with the look-ahead; judgements do not build it (see FindSpelling).
  std::vector<TCandidate> MakeCandidates(std::string_view text, size_t limit = 4096,
                                         bool* truncated = nullptr) const;
  // The first candidate for `text` spelled exactly `typed`, and whether any begins with it:
  // the scan of MakeCandidates without building the list.
  TSpellingMatch FindSpelling(std::string_view text, std::string_view typed) const;
  // The same answer by scanning a built candidate list literally: the reference that the
  // fast search is checked against.
  static TSpellingMatch ScanCandidates(const std::vector<TCandidate>& candidates,
                                       std::string_view typed);

  // Every entry by kana, entries with the same kana in file order.
  const Table& Entries() const;
  // Each spelling as written (with a trailing ’) to the kana of its first line.
  const Spellings& SpellingKana() const;
  const str& Typed() const { return typed_; }
  const str& Committed() const { return committed_; }
  const std::vector<unsigned>& CommitSizes() const { return commitSizes_; }

  struct TTables;

private:
  std::shared_ptr<const TTables> tables_;
  str typed_;      // letters since the last completion or commit, lower case
  str committed_;  // kana committed in correction mode since the last Clear
  std::vector<unsigned> commitSizes_;
};

// Splits a table line into fields: runs of TABs, spaces and control bytes separate them, and
// a field may be written in double quotes ("" inside stands for one quote).
strs SplitTableFields(std::string_view line);

}  // namespace uchiko
