// Record values, pasted record lines and whole store files from arbitrary bytes: no crash,
// rankings come out sorted, and what the store writes reads back as written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/ini_file.h"
#include "fuzz_util.h"

using namespace uchiko;
using namespace uchiko::store_flags;

namespace {

using fuzz::Check;

// Field by field, the time by its bits (NaN is a value like any other here).
bool Same(const CRecord& a, const CRecord& b) {
  return a.count == b.count && std::memcmp(&a.timeMs, &b.timeMs, sizeof a.timeMs) == 0 &&
         a.misses == b.misses && a.year == b.year && a.month == b.month && a.day == b.day &&
         a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
         a.comment == b.comment;
}

double Key(double t) { return std::isnan(t) ? INFINITY : t; }

void CheckRanking(const TRanking& ranking, uint32_t flags) {
  Check((flags & ~kDataError) == 0, "a load returned more than the data error bit");
  for (size_t s = 1; s < ranking.size(); ++s)
    Check(!(Key(ranking[s].timeMs) < Key(ranking[s - 1].timeMs)), "ranking out of order");
}

void CheckHistory(const std::vector<CRecord>& history, uint32_t flags) {
  Check((flags & ~kDataError) == 0, "a history load returned more than the data error bit");
  Check(history.size() <= 366, "more than 366 daily bests");
}

// A value decoded once encodes to a value that decodes to the same record.
void CheckValue(std::string_view value) {
  CMyCrc crc(0), any(CMyCrc::kAcceptAll);
  CRecord r;
  bool strict = DecodeRecord(r, value, "s", "Rk", crc);
  Check(strict || r.IsEmpty(), "a failed value left fields behind");
  bool loose = DecodeRecord(r, value, "stage", "rule", any);
  Check(loose == (value.size() >= 8), "the reader's mode refused a value");
  Check(r.comment.find('\0') == str::npos, "a zero byte in a comment");
  str again = EncodeRecord(r, "stage", "rule", crc);
  Check(again.size() == 62 + 2 * r.comment.size(), "encoded length");
  CRecord back;
  Check(DecodeRecord(back, again, "stage", "rule", crc), "an encoded value fails its check");
  Check(Same(back, r), "an encoded value reads back different");
}

// A result made from the input's last bytes.
CRecord ResultFrom(std::string_view data) {
  CRecord r;
  uint64_t bits = 0;
  size_t n = data.size() < 8 ? data.size() : 8;
  std::memcpy(&bits, data.data() + data.size() - n, n);
  std::memcpy(&r.timeMs, &bits, sizeof bits);
  r.count = 1 + static_cast<uint32_t>(bits >> 40);
  r.misses = static_cast<int32_t>(bits & 0x7FF);
  r.year = 2005;
  r.month = 3;
  r.day = 7;
  r.comment = std::string(data.substr(0, data.size() < 3 ? data.size() : 3));
  for (char& c : r.comment)
    if (c == '\0') c = '0';
  return r;
}

void CheckStore(CIniFile& store, std::string_view section, const TRule& rule,
                const CRecord& result) {
  TRanking ranking;
  CheckRanking(ranking, LoadRankingIn(store, section, rule, ranking));
  std::vector<CRecord> history;
  CheckHistory(history, LoadHistoryIn(store, section, rule, history));

  bool changed = false;
  uint32_t flags = StoreResultIn(store, section, rule, result, changed);
  if (flags & kStoreFailed) {
    Check(flags == kStoreFailed, "a failed store set other bits");
    return;
  }
  Check(changed == ((flags & (kRanked | kTodaysBest)) != 0), "changed without a reason");
  const str base = RankingKeyBase(rule);
  CMyCrc crc(0);
  uint32_t after = LoadRankingIn(store, section, rule, ranking);
  CheckRanking(ranking, after);
  if (flags & kRanked) {
    Check(after == 0, "a ranked store left broken values in its ranking");
    Check(Same(ranking[flags & kSlotMask], result), "the stored result is not in its slot");
  }
  if (flags & kTodaysBest) {
    CRecord today;
    Check(DecodeRecord(today, store.ReadString(section, DailyBestKey(base, {2005, 3, 7}), ""),
                       section, base, crc),
          "today's best does not decode");
    Check(Same(today, result), "today's best is not the result");
  }
  // Written out and read again, the ranking is the same.
  CIniFile again;
  again.LoadFromBytes(store.ToBytes());
  TRanking reread;
  CheckRanking(reread, LoadRankingIn(again, section, rule, reread));
  for (size_t s = 0; s < reread.size(); ++s)
    Check(Same(reread[s], ranking[s]), "the written store reads back different");
}

struct Setup {
  Setup() {
    const std::string& dir = fuzz::ScratchFolder();
    SetProgramFolder(dir);
    CreateDirectories(DirName(RecordStorePath()));
    SetLocalClock([] { return TLocalTime{2005, 3, 7, 12, 34, 56}; });
    path = NativePath(RecordStorePath());
    folder = dir;
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder, path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  std::string_view all(reinterpret_cast<const char*>(data), size);

  CheckValue(all);
  bool understood = false;
  str message = ReadRecordLine(all, &understood);
  Check(!message.empty(), "an empty reader message");
  ReadRecordLine("R" + std::string(all));

  // The bytes as a store file on disk, loaded the way the program loads it.
  if (FILE* f = std::fopen(setup.path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CIniFile store;
  store.LoadFromBytes(std::string(all));
  strs sections;
  store.ReadSections(sections);
  const CRecord result = ResultFrom(all);
  for (size_t s = 0; s < sections.size() && s < 2; ++s) {
    // The rules that the section's first keys name, or the default one.
    std::vector<TRule> rules;
    strs keys;
    store.ReadSection(sections[s], keys);
    for (size_t k = 0; k < keys.size() && rules.size() < 2; ++k) {
      TRule rule;
      if (keys[k].size() > 1 && keys[k][0] == 'R' && ParseKeyText(keys[k].substr(1), rule) == 12 &&
          (rules.empty() || !(rules[0] == rule)))
        rules.push_back(rule);
    }
    if (rules.empty()) rules.push_back(TRule());
    // From the file as the program reads it, then in memory with a store on top.
    TRanking ranking;
    CheckRanking(ranking, LoadRanking(ranking, sections[s], rules[0]));
    std::vector<CRecord> history;
    CheckHistory(history, LoadHistory(history, sections[s], rules[0]));
    for (const TRule& rule : rules) CheckStore(store, sections[s], rule, result);
  }
  return 0;
}
