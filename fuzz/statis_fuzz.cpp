// Sequence statistics and the weakness analysis from arbitrary bytes: loading keeps only
// usable entries, the lists are ordered and scored, extraction writes what it reports, weak
// words add only sequences of one to four characters, and what is saved loads back the same.
//
// Input: byte 0 holds the knobs (bit 0 English, bits 1-2 extra saves, bit 3 clear, bit 4 the
// open problem file for clearing); the rest is split at "\xFE\xFE" into the statistics file,
// the language's problem file and the weak words (one a line).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/message_box.h"
#include "weakness/analysis.h"
#include "weakness/statis.h"
#include "fuzz_util.h"

using uchiko::fuzz::Put;
using uchiko::fuzz::SplitParts;

using namespace uchiko;

namespace {

using fuzz::Check;

// Answers Yes to the clearing question and counts the boxes.
class Answering : public CMessageSink {
public:
  // Answers Yes only when the box offers Yes and No, and Ok to every other box. Each call bumps
  // shown, which the clearing step resets and then compares with one question plus one box per
  // reopen.
  MsgAnswer Show(const str&, const str&, MsgIcon, MsgButtons buttons) override {
    ++shown;
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
  }
  int shown = 0;
};


// A sequence the file form can hold: one line, no field separator of its own, and no lead
// byte at its end that would swallow the separator after it.
bool Writable(std::string_view key) {
  // The view is built with length 3 so that the zero byte is searched for along with CR and LF; a
  // plain C string would stop before it.
  if (key.empty() || key.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos)
    return false;
  size_t last = 0;
  // Steps character by character, so a tab is refused only when it stands alone as a one-byte
  // character and not when it is the second byte of a two-byte character.
  for (size_t i = 0; i < key.size(); i = NextCharIndex(key, i)) {
    if (NextCharIndex(key, i) == i + 1 && key[i] == '\t') return false;
    last = i;
  }
  // last is where the final character starts; the key is refused when that character is a single
  // byte that IsLeadByte accepts, since on reading it would pair with the tab that follows.
  return !(last + 1 == key.size() && IsLeadByte(static_cast<unsigned char>(key[last])));
}

// What a file with these entries loads as: sequences folded, zero values dropped, the first
// of equal sequences kept.
CStatis::TEntries AsReadBack(const CStatis::TEntries& entries) {
  // emplace leaves an existing key alone, so when two sequences fold to the same text the one met
  // first in the map's order is kept.
  CStatis::TEntries out;
  for (const auto& [sequence, s] : entries)
    if (s.lastUp != 0 && s.hits != 0) out.emplace(ToHiragana(sequence), s);
  return out;
}

void CheckLoaded(const CStatis& statis) {
  for (const auto& [sequence, s] : statis.Entries()) {
    Check(s.lastUp != 0 && s.hits != 0, "loaded entry with lastUp or hits 0");
    Check(ToHiragana(sequence) == sequence, "loaded sequence not folded");
    Check(Writable(sequence), "loaded sequence the file cannot hold");
  }
}

void CheckLists(const CStatis& statis, const TStatisLists& lists) {
  // Counts, per character length, only entries with more than one hit, with index n-1 for length
  // n; these are the entries that can be listed.
  size_t perLength[CStatis::kMaxSequence] = {};
  for (const auto& [sequence, s] : statis.Entries()) {
    const size_t n = CharCount(sequence);
    if (s.hits > 1 && n >= 1 && n <= CStatis::kMaxSequence) ++perLength[n - 1];
  }
  size_t candidates = 0;
  for (size_t k = 0; k < lists.lists.size(); ++k) {
    const auto& list = lists.lists[k];
    // candidates totals every repeated sequence, while each list holds at most
    // kCandidateListLength of them.
    candidates += perLength[k];
    Check(list.size() == std::min(perLength[k], kCandidateListLength), "list length");
    for (size_t i = 0; i < list.size(); ++i) {
      const TStatisResult& r = list[i];
      Check(CharCount(r.sequence) == k + 1, "sequence in the wrong list");
      auto it = statis.Entries().find(r.sequence);
      Check(it != statis.Entries().end() && it->second.hits > 1, "listed sequence not repeated");
      Check(r.score == SequenceScore(r.sequence, it->second.hits), "score");
      Check(r.score >= 0, "negative score");
      if (i > 0) {
        const TStatisResult& p = list[i - 1];
        // Lists run by score from high to low, and equal scores by sequence in ascending order.
        Check(p.score > r.score || (p.score == r.score && p.sequence < r.sequence), "list order");
      }
    }
  }
  Check(lists.candidates == candidates, "candidate count");
  Check(!NoCandidateMessage(statis.UpCount()).empty(), "no message");
}

void CheckExtraction(const std::vector<str>& sequences, const TLanguageFiles& files) {
  TExtraction result;
  std::string error;
  std::vector<int> percents;
  const TExtractStatus status =
      ExtractTraining(sequences, files, result, [&](int p) { percents.push_back(p); }, &error);
  // Progress reports must rise strictly and stay below 100; the first must be 0 whenever
  // extraction runs.
  for (size_t i = 0; i < percents.size(); ++i)
    Check(percents[i] >= 0 && percents[i] < 100 && (i == 0 || percents[i] > percents[i - 1]),
          "progress");
  strs source;
  ReadLines(source, files.source);
  // Reporting no source is only acceptable when the source file gave no lines at all.
  if (status == TExtractStatus::NoSource) {
    Check(source.empty(), "source lines not used");
    return;
  }
  Check(status == TExtractStatus::Done, "training file not written to the scratch folder");
  Check(!percents.empty() && percents[0] == 0, "no progress at the first line");
  strs written;
  // ReadLines returns 0 when it succeeds, as it is used here.
  Check(ReadLines(written, files.training) == 0, "training file missing");
  Check(written.size() == result.count, "count differs from the file");
  Check(result.count <= source.size(), "more lines than the source");
  Check(!result.message.empty(), "no message");
  std::vector<str> folded;
  for (const str& s : sequences) folded.push_back(ToHiragana(s));
  for (size_t i = 0; i < written.size(); ++i) {
    const str& line = written[i];
    Check(line.empty() || line[0] != '\t', "a control line taken");
    if (i > 0) Check(written[i - 1] <= line, "training lines unsorted");
    const str f = ToHiragana(line);
    bool holds = false;
    // Lines and sequences are both folded before matching, and empty sequences never count as a
    // match.
    for (const str& s : folded) holds = holds || (!s.empty() && f.find(s) != str::npos);
    Check(holds, "a line without any sequence taken");
  }
}

// Words as a run produces them: no control bytes, no lead byte without its partner.
str CleanWord(std::string_view raw) {
  str w;
  // Keeps at most the first 48 bytes and drops every byte below 0x20.
  for (char c : raw.substr(0, 48))
    if (static_cast<unsigned char>(c) >= 0x20) w += c;
  const size_t last = LastChar(w);
  // LastChar gives the start of the final character; a lone lead byte left there after the cut is
  // removed.
  if (last + 1 == w.size() && IsLeadByte(static_cast<unsigned char>(w[last]))) w.pop_back();
  return w;
}

// Sequences of one to four characters a word holds, counting every occurrence.
uint64_t Occurrences(std::string_view word) {
  const str w = ToHiragana(word);
  size_t n = CharCount(w);
  // A trailing space is not counted as a character. For a word of three characters the total is 3
  // + 2 + 1 = 6.
  if (n > 0 && w.back() == ' ') --n;
  uint64_t total = 0;
  for (size_t k = 1; k <= CStatis::kMaxSequence && k <= n; ++k) total += n - k + 1;
  return total;
}

uint64_t TotalHits(const CStatis& statis, bool& saturated) {
  uint64_t total = 0;
  for (const auto& [sequence, s] : statis.Entries()) {
    total += s.hits;
    // saturated is passed by reference and only ever set, so it stays set from the count taken
    // before AddWeak to the one taken after. Once any entry reaches the maximum hit count, the
    // sums may stop growing and the exact check is skipped.
    saturated = saturated || s.hits == 0xFFFFFFFFu;
  }
  return total;
}

void CheckWeakWords(CStatis& statis, const std::string& text) {
  strs lines;
  SplitLines(lines, text);
  for (size_t i = 0; i < lines.size() && i < 32; ++i) {
    const str word = CleanWord(lines[i]);
    // A copy taken before the call, so that only entries AddWeak created or changed are checked
    // below.
    const CStatis::TEntries before = statis.Entries();
    bool saturated = false;
    const uint64_t hitsBefore = TotalHits(statis, saturated);
    statis.AddWeak(word);
    Check(statis.Changed(), "AddWeak left the statistics unchanged");
    const uint64_t hitsAfter = TotalHits(statis, saturated);
    if (!saturated) Check(hitsAfter - hitsBefore == Occurrences(word), "occurrences counted");
    const str folded = ToHiragana(word);
    for (const auto& [sequence, s] : statis.Entries()) {
      auto old = before.find(sequence);
      if (old != before.end() && old->second == s) continue;
      const size_t n = CharCount(sequence);
      Check(n >= 1 && n <= CStatis::kMaxSequence, "AddWeak made a sequence over four characters");
      Check(folded.find(sequence) != str::npos, "AddWeak made a sequence not in the word");
      // Every sequence that AddWeak touched must carry the next up count, one above the current
      // one.
      Check(s.lastUp == statis.UpCount() + 1, "lastUp of a counted sequence");
      Check(Writable(sequence), "AddWeak made a sequence the file cannot hold");
    }
  }
}

void CheckSaveLoad(CStatis& statis, const str& path) {
  const CStatis::TEntries expected0 = statis.Entries();
  Check(statis.Save(path), "save to the scratch folder failed");
  Check(!statis.Changed(), "saved statistics still changed");
  // After saving, the up count must not be at its maximum and must sit at or below 0xFFFFFF00.
  Check(statis.UpCount() != 0xFFFFFFFFu && statis.UpCount() <= 0xFFFFFF00u, "count not wrapped");
  // Saving may drop entries but never adds any.
  Check(statis.Entries().size() <= expected0.size(), "save added entries");
  CStatis back;
  // Marked changed first, so a false Changed afterwards shows that Load reset the flag.
  back.MarkChanged();
  Check(back.Load(path), "saved file does not load");
  Check(!back.Changed(), "loaded statistics changed");
  Check(back.UpCount() == statis.UpCount(), "count differs after loading");
  // The reloaded entries must equal what the saved entries become once folded, with zero values
  // dropped and duplicates merged.
  Check(back.Entries() == AsReadBack(statis.Entries()), "entries differ after loading");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Answering answering;
  // Runs once per process; the result is checked on every input so that a setup failure is
  // reported each time.
  static const bool ready = [] {
    SetMessageSink(&answering);
    SetProgramFolder(fuzz::ScratchFolder());
    return CreateDirectories(DirName(StatisEnglishPath()));
  }();
  Check(ready, "scratch folder");
  if (size < 1) return 0;
  const uint8_t knobs = data[0];
  std::vector<std::string> parts =
      SplitParts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 3);

  const bool english = knobs & 1;
  const TLanguageFiles files = LanguageFiles(english ? TLanguage::English : TLanguage::Japanese);
  const str path = english ? StatisEnglishPath() : StatisJapanesePath();
  // Both files are written before loading, so each input starts from its own bytes.
  Put(path, parts[0]);
  Put(files.source, parts[1]);

  CStatis statis;
  // Same trick as in the save check: Load must clear a flag that was set before it.
  statis.MarkChanged();
  const bool loaded = statis.Load(path);
  Check(!statis.Changed(), "an existing file left the statistics changed");
  // A refused file must leave no entries and an up count of zero.
  if (!loaded) Check(statis.Entries().empty() && statis.UpCount() == 0, "refused file read");
  CheckLoaded(statis);

  const TStatisLists lists = AnalyseStatis(statis);
  CheckLists(statis, lists);
  CheckExtraction(ListedSequences(lists), files);

  CheckWeakWords(statis, parts[2]);
  // Bits 1-2 give between one and four save-and-reload rounds in a row.
  for (int i = 0; i <= (knobs >> 1 & 3); ++i) CheckSaveLoad(statis, path);
  CheckLists(statis, AnalyseStatis(statis));

  if (knobs & 8) {
    CStatis other;
    // The file the getter reports as open; the reopen callback replaces it with the path it is
    // given.
    str open = (knobs & 0x10) ? files.training : files.source;
    int reopened = 0;
    answering.shown = 0;
    // The sink answers Yes, so clearing must succeed, remove every weakness file and reset the
    // statistics to empty and changed.
    Check(ClearWeakness({statis, other, [&] { return open; },
                         [&](const str& p) {
                           ++reopened;
                           open = p;
                         }}),
          "clearing refused a Yes");
    for (const str& f : WeaknessFiles()) Check(!FileExists(f), "a weakness file survived");
    Check(statis.Entries().empty() && statis.UpCount() == 0 && statis.Changed(), "not reset");
    // A reopen is expected only when the open file is the training file.
    Check(reopened == ((knobs & 0x10) ? 1 : 0), "reopen count");
    Check(answering.shown == 1 + reopened, "message count");
  }
  return 0;
}
