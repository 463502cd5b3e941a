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
  bool LoadViews(std::span<const std::string_view> lines, int flags) override;
  bool SupportsWeak() const override { return true; }
  bool SaveWeak(const str& path, std::string* error = nullptr) override;
  bool Generate(strs& out, unsigned length) override;
  void UpdateWeak(const str& word, int delta) override;
  strs TakeOvercome() override;
  bool IsEmpty() const override { return words_.empty() && added_.empty(); }
  int Count() const override { return static_cast<int>(words_.size() + added_.size()); }
  str WordText(int index) const override;

  // In order, the words UpdateWeak added among them.
  const std::vector<CWord>& Words() const;
  // The file image SaveWeak writes (header line, then "%s\t%08x" lines, CR LF).
  str WeakListText();

protected:
  // No word can ever add a character (only an empty word is there).
  bool OnlyEmptyWords() const;
  // Moves the words UpdateWeak added into words_; every reader of words_ calls it first.
  void MergeAdded() const;
  // Always in order: Load sorts, and nothing else moves a word out of its place.
  mutable std::vector<CWord> words_;

private:
  // Takes the words Load parsed (false, and nothing changes, for none).
  bool TakeLoaded(std::vector<CWord>& words, const TLoadInfo& info, int flags);
  // Words UpdateWeak added, sorted and none of them in words_: inserting each into a list of
  // 100,000 words directly would move half of it every time.
  mutable std::vector<CWord> added_;
};

// A weak-word list practised so that each chosen word comes back threshold + 1 times.
class CWeakStage : public CWordStage {
public:
  bool Generate(strs& out, unsigned length) override;
};

}  // namespace uchiko
