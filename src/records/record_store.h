// The record store "記録\best.ini": per problem file and rule the 50 fastest results and the
// fastest result of each day, every value protected by a checksum over the value and the
// place where it is stored.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "flow/rule.h"
#include "records/checksum.h"
#include "records/record.h"
#include "support/ini_file.h"
#include "support/text.h"

namespace uchiko {

class CIniFile;

constexpr int kRankingSlots = 50;
using TRanking = std::array<CRecord, kRankingSlots>;

// The `store flags` word.
namespace store_flags {
constexpr uint32_t kRanked = 1u << 31;       // entered the ranking; slot in kSlotMask
constexpr uint32_t kSlotMask = 0xFFu;
constexpr uint32_t kTodaysBest = 1u << 30;
constexpr uint32_t kDataError = 1u << 29;    // a stored value failed its check
constexpr uint32_t kStoreFailed = 1u << 28;  // alone when set
}  // namespace store_flags

// How the store is opened: sections are file paths, and on this platform letter case tells
// two files apart (their checksums differ too), so section names compare byte for byte.
constexpr int kRecordStoreOptions = CIniFile::kExactSectionNames;

// "記録\best.ini" as a program path, so it is resolved against the program folder whatever
// the current folder is.
str RecordStorePath();

// The section of a problem file: its path relative to the program folder, Shift_JIS with
// "\" ("問題\e_English.mon"); ".." steps for a file outside it. The checksum covers it, so
// it must come out the same on every platform for the same file.
str RecordSection(std::string_view sourcePath);

// "R" + KeyText(rule): the start of every key of a rule.
str RankingKeyBase(const TRule& rule);
// Key base + slot as "%02X".
str RankingKey(std::string_view keyBase, int slot);
// Key base + "_" + "%04d%02d%02d".
str DailyBestKey(std::string_view keyBase, const TLocalTime& date);

// The value text: the fields as little-endian hex bytes, then the checksum over the section,
// the key base and that text.
str EncodeRecord(const CRecord& record, std::string_view section, std::string_view keyBase,
                 CMyCrc& crc);
// True and the record filled when the value passes the check (its checksum, or the master
// value); false and the record empty otherwise, also for a value shorter than its checksum.
bool DecodeRecord(CRecord& record, std::string_view value, std::string_view section,
                  std::string_view keyBase, CMyCrc& crc);
// The stored checksum that every check accepts.
uint32_t MasterChecksum();

// Each opens the store, works and closes it; nothing is kept between calls.
uint32_t LoadRanking(TRanking& ranking, std::string_view sourcePath, const TRule& rule);
// Appends the daily bests of today and the 365 days before, oldest first.
uint32_t LoadHistory(std::vector<CRecord>& list, std::string_view sourcePath,
                     const TRule& rule);
// Stamps the record (date, time, misses, and count when 0) and stores it. The file is
// replaced atomically and only when something changed: after a failure (kStoreFailed) the
// old store is still there, whole. An exclusive lock on "記録\best.ini.lock" spans the read,
// the change and the write, so two running copies never drop each other's results.
uint32_t StoreResult(CRecord& record, double timeMs, int32_t misses,
                     std::string_view sourcePath, const TRule& rule);

// The same on a store already in memory (StoreResultIn does not write the file). `changed`
// tells whether the contents must be written.
uint32_t LoadRankingIn(CIniFile& store, std::string_view section, const TRule& rule,
                       TRanking& ranking);
uint32_t LoadHistoryIn(CIniFile& store, std::string_view section, const TRule& rule,
                       std::vector<CRecord>& list);
uint32_t StoreResultIn(CIniFile& store, std::string_view section, const TRule& rule,
                       const CRecord& record, bool& changed);

// The message for one line copied from the store ("key=value"): the rule, the slot or the
// date, and the record, whatever its checksum.
// `understood`, when given, tells whether the text was a store line with a readable rule.
str ReadRecordLine(std::string_view text, bool* understood = nullptr);

}  // namespace uchiko
