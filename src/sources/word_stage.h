// Word lists: words drawn at random until a run is long enough, each with the clear count
// that turns a list into a weak-word list.
#pragma once

#include <cstdint>
#include <vector>

#include "sources/stage.h"

namespace uchiko {

// Fisher-Yates in the program's draw order: for i = 1 .. k-1, swap i with RandomBelow(i + 1)
// of the global generator.
void ShuffleIndices(std::vector<uint32_t>& list);

// Lists of this many words or more draw independent words instead of shuffled passes.
constexpr size_t kLargeListWords = 32768;
// Clear counts stay within 0 .. kMaxClearCount.
constexpr int32_t kMaxClearCount = 0xFFFF;

class CWordStage : public CStageBase {
public:
  bool Load(const strs& lines, int flags) override;
  bool SupportsWeak() const override { return true; }
  bool SaveWeak(const str& path) override;
  bool Generate(strs& out, unsigned length) override;
  void UpdateWeak(const str& word, int delta) override;
  strs TakeOvercome() override;
  bool IsEmpty() const override { return words_.empty(); }
  int Count() const override { return static_cast<int>(words_.size()); }
  str WordText(int index) const override;

  const std::vector<CWord>& Words() const { return words_; }
  // The file image SaveWeak writes (header line, then "%s\t%08x" lines, CR LF).
  str WeakListText();

protected:
  // No word can ever add a character (only an empty word is there).
  bool OnlyEmptyWords() const;
  std::vector<CWord> words_;
};

// A weak-word list practised so that each chosen word comes back threshold + 1 times.
class CWeakStage : public CWordStage {
public:
  bool Generate(strs& out, unsigned length) override;
};

}  // namespace uchiko
