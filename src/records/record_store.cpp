#include "records/record_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "support/debug_output.h"
#include "support/encoding.h"
#include "support/ini_file.h"

namespace uchiko {
namespace {

using namespace store_flags;

// The master checksum is derived from this rather than written out, so that the accepted
// value does not stand in the binary as it is found in the file.
constexpr uint32_t kMasterSeed = 0x55434B4Fu;

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kMissing = "\n";

void PutByte(str& out, unsigned b) {
  out.push_back(kHexDigits[(b >> 4) & 0xF]);
  out.push_back(kHexDigits[b & 0xF]);
}

void PutLittleEndian(str& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) PutByte(out, static_cast<unsigned>(v >> (8 * i)) & 0xFF);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads bytes two characters at a time. A byte is the hex digits among its two characters up
// to the first other one; characters that ran out read as zero.
class CHexReader {
public:
  explicit CHexReader(std::string_view text) : text_(text) {}

  unsigned Byte() {
    unsigned v = 0;
    for (int i = 0; i < 2 && pos_ + i < text_.size(); ++i) {
      int d = HexValue(text_[pos_ + i]);
      if (d < 0) break;
      v = v * 16 + static_cast<unsigned>(d);
    }
    pos_ = std::min(pos_ + 2, text_.size());
    return v;
  }
  uint64_t LittleEndian(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{Byte()} << (8 * i);
    return v;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }

private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Up to the first non-hex character; stops at 0xFFFFFFFF like a 32-bit strtoul.
uint32_t ReadHexNumber(std::string_view text) {
  uint64_t v = 0;
  for (char c : text) {
    int d = HexValue(c);
    if (d < 0) break;
    v = v * 16 + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(v);
}

void FeedPlace(CMyCrc& crc, std::string_view section, std::string_view keyBase) {
  crc.Reset();
  crc.Update(section.data(), static_cast<uint32_t>(section.size()));
  crc.Update(keyBase.data(), static_cast<uint32_t>(keyBase.size()));
}

// Orders times with NaN last, so that a crafted value cannot break the sort.
double TimeKey(double timeMs) {
  return std::isnan(timeMs) ? std::numeric_limits<double>::infinity() : timeMs;
}

void Trace(const char* prefix, int slot, const CRecord& r) {
  Czprintf& out = DebugNull();
  if (slot >= 0) out.Print("%02d ", slot);
  out.Print("%s%.2f %d %04d/%02d/%02d %02d:%02d:%02d %s\n", prefix, r.timeMs, r.misses, r.year,
            r.month, r.day, r.hour, r.minute, r.second, r.comment.c_str());
}

// Steps 2 and 3 of loading a ranking: every slot that decodes, sorted by time.
uint32_t ReadSlots(CIniFile& store, std::string_view section, std::string_view keyBase,
                   CMyCrc& crc, TRanking& ranking) {
  uint32_t flags = 0;
  for (int s = 0; s < kRankingSlots; ++s) {
    CRecord& r = ranking[static_cast<size_t>(s)];
    r.Clear();
    // No value holds a line break, so this default tells a missing key in one lookup.
    str value = store.ReadString(section, RankingKey(keyBase, s), kMissing);
    if (value == kMissing) continue;
    if (!DecodeRecord(r, value, section, keyBase, crc)) {
      flags |= kDataError;
    } else if (r.IsEmpty()) {
      // A value that says "no result" (-1 misses) is an empty slot: sorted by its time it
      // would end every list before the results behind it.
      r.Clear();
    } else {
      Trace("", s, r);
    }
  }
  std::stable_sort(ranking.begin(), ranking.end(), [](const CRecord& a, const CRecord& b) {
    return TimeKey(a.timeMs) < TimeKey(b.timeMs);
  });
  return flags;
}

// One path part per entry, "." dropped and ".." applied where there is a part to undo. Both
// "\" and "/" separate, but only as one-byte characters ("表" ends in 0x5C).
std::vector<str> PathParts(std::string_view path, bool& absolute) {
  absolute = IsAbsolutePath(path);
  std::vector<str> parts;
  str part;
  auto flush = [&] {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (size_t i = 0; i < path.size();) {
    size_t next = std::min(NextCharIndex(path, i), path.size());
    if (next == i + 1 && (path[i] == '\\' || path[i] == '/'))
      flush();
    else
      part.append(path.substr(i, next - i));
    i = next;
  }
  flush();
  return parts;
}

str JoinParts(const std::vector<str>& parts, size_t from) {
  str out;
  for (size_t i = from; i < parts.size(); ++i) {
    if (!out.empty()) out += '\\';
    out += parts[i];
  }
  return out;
}

}  // namespace

str RecordStorePath() {
  static const str path = Utf8ToSjis("記録\\best.ini");
  return path;
}

str RecordSection(std::string_view sourcePath) {
  bool absolute = false;
  std::vector<str> parts = PathParts(sourcePath, absolute);
  if (!absolute) return JoinParts(parts, 0);
  // An absolute path: relative to the program folder, with ".." steps when outside it.
  str folderPath = Utf8ToSjis(ProgramFolder());
  for (char& c : folderPath)
    if (c == '/') c = '\\';
  bool folderAbsolute = false;
  std::vector<str> folder = PathParts(folderPath, folderAbsolute);
  size_t common = 0;
  while (common < parts.size() && common < folder.size() && parts[common] == folder[common])
    ++common;
  str out;
  for (size_t i = common; i < folder.size(); ++i) out += out.empty() ? ".." : "\\..";
  str rest = JoinParts(parts, common);
  if (!out.empty() && !rest.empty()) out += '\\';
  return out + rest;
}

str RankingKeyBase(const TRule& rule) { return "R" + KeyText(rule); }

str RankingKey(std::string_view keyBase, int slot) {
  str key(keyBase);
  PutByte(key, static_cast<unsigned>(slot) & 0xFF);
  return key;
}

str DailyBestKey(std::string_view keyBase, const TLocalTime& date) {
  // "_%04d%02d%02d" without printf: the history asks for 366 of these.
  if (date.year > 9999 || date.month > 99 || date.day > 99)
    return str(keyBase) + Format("_%04d%02d%02d", date.year, date.month, date.day);
  char digits[9];
  unsigned parts[3] = {date.year, date.month, date.day};
  int widths[3] = {4, 2, 2};
  char* p = digits;
  for (int i = 0; i < 3; ++i) {
    for (int w = widths[i] - 1; w >= 0; --w) {
      p[w] = static_cast<char>('0' + parts[i] % 10);
      parts[i] /= 10;
    }
    p += widths[i];
  }
  str key;
  key.reserve(keyBase.size() + 9);
  key.append(keyBase).append("_").append(digits, 8);
  return key;
}

uint32_t MasterChecksum() {
  static const uint32_t master = [] {
    CMyCrc crc;
    crc.Reset();
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(kMasterSeed >> (8 * i));
    crc.Update(bytes, 4);
    crc.Finish();
    return crc.Result();
  }();
  return master;
}

str EncodeRecord(const CRecord& r, std::string_view section, std::string_view keyBase,
                 CMyCrc& crc) {
  str out;
  out.reserve(62 + 2 * r.comment.size());
  uint64_t timeBits;
  std::memcpy(&timeBits, &r.timeMs, sizeof timeBits);
  PutLittleEndian(out, r.count, 4);
  PutLittleEndian(out, timeBits, 8);
  PutLittleEndian(out, static_cast<uint32_t>(r.misses), 4);
  PutLittleEndian(out, r.year, 2);
  PutByte(out, r.month);
  PutByte(out, r.day);
  PutByte(out, r.hour);
  PutByte(out, r.minute);
  PutByte(out, r.second);
  PutLittleEndian(out, r.comment.size(), 4);
  for (char c : r.comment) PutByte(out, static_cast<unsigned char>(c));
  FeedPlace(crc, section, keyBase);
  crc.Update(out.data(), static_cast<uint32_t>(out.size()));
  crc.Finish();
  PutLittleEndian(out, crc.Result(), 4);
  return out;
}

bool DecodeRecord(CRecord& r, std::string_view value, std::string_view section,
                  std::string_view keyBase, CMyCrc& crc) {
  r.Clear();
  // Without room for its checksum a value cannot have been written by the store.
  if (value.size() < 8) return false;
  std::string_view body = value.substr(0, value.size() - 8);
  FeedPlace(crc, section, keyBase);
  crc.Update(body.data(), static_cast<uint32_t>(body.size()));
  crc.Finish();
  uint32_t stored = static_cast<uint32_t>(CHexReader(value.substr(body.size())).LittleEndian(4));
  if (stored != MasterChecksum() && !crc.Check(stored)) return false;

  CHexReader in(body);
  r.count = static_cast<uint32_t>(in.LittleEndian(4));
  uint64_t timeBits = in.LittleEndian(8);
  std::memcpy(&r.timeMs, &timeBits, sizeof timeBits);
  r.misses = static_cast<int32_t>(static_cast<uint32_t>(in.LittleEndian(4)));
  r.year = static_cast<uint16_t>(in.LittleEndian(2));
  r.month = static_cast<uint8_t>(in.Byte());
  r.day = static_cast<uint8_t>(in.Byte());
  r.hour = static_cast<uint8_t>(in.Byte());
  r.minute = static_cast<uint8_t>(in.Byte());
  r.second = static_cast<uint8_t>(in.Byte());
  uint32_t length = static_cast<uint32_t>(in.LittleEndian(4));
  // The length is only believed as far as the value reaches: pasted text may claim 4 GB. A
  // zero byte would end the text anyway.
  for (uint32_t i = 0; i < length && !in.AtEnd(); ++i) {
    unsigned b = in.Byte();
    if (b == 0) break;
    r.comment.push_back(static_cast<char>(b));
  }
  return true;
}

uint32_t LoadRankingIn(CIniFile& store, std::string_view section, const TRule& rule,
                       TRanking& ranking) {
  CMyCrc crc(0);
  uint32_t flags = ReadSlots(store, section, RankingKeyBase(rule), crc, ranking);
  for (CRecord& r : ranking)
    if (!r.IsEmpty() && r.count == 0) r.count = rule.len;
  return flags;
}

uint32_t LoadHistoryIn(CIniFile& store, std::string_view section, const TRule& rule,
                       std::vector<CRecord>& list) {
  CMyCrc crc(0);
  const str keyBase = RankingKeyBase(rule);
  const TLocalTime now = LocalNow();
  const int64_t today = DayNumber(now.year, now.month, now.day);
  uint32_t flags = 0;
  for (int64_t d = today - 365; d <= today; ++d) {
    // Missing and empty alike mean no result that day.
    str value = store.ReadString(section, DailyBestKey(keyBase, DateOfDay(d)), "");
    if (value.empty()) continue;
    CRecord r;
    if (!DecodeRecord(r, value, section, keyBase, crc)) {
      flags |= kDataError;
      continue;
    }
    if (r.count == 0) r.count = rule.len;
    list.push_back(std::move(r));
  }
  return flags;
}

uint32_t StoreResultIn(CIniFile& store, std::string_view section, const TRule& rule,
                       const CRecord& record, bool& changed) {
  changed = false;
  CMyCrc crc(0);
  const str keyBase = RankingKeyBase(rule);
  TRanking ranking;
  uint32_t flags = ReadSlots(store, section, keyBase, crc, ranking);

  int slot = kRankingSlots;
  for (int s = 0; s < kRankingSlots; ++s) {
    if (TimeKey(ranking[static_cast<size_t>(s)].timeMs) > TimeKey(record.timeMs)) {
      slot = s;
      break;
    }
  }
  DebugNull().Print("myrank %d\n", slot);
  if (slot < kRankingSlots) {
    std::move_backward(ranking.begin() + slot, ranking.end() - 1, ranking.end());
    ranking[static_cast<size_t>(slot)] = record;
    // Every slot is rewritten: broken values were loaded as empty and go here.
    for (int s = 0; s < kRankingSlots; ++s) {
      const CRecord& r = ranking[static_cast<size_t>(s)];
      str key = RankingKey(keyBase, s);
      if (r.IsEmpty()) {
        store.DeleteKey(section, key);
      } else if (!store.WriteString(section, key, EncodeRecord(r, section, keyBase, crc))) {
        return kStoreFailed;
      }
    }
    changed = true;
    flags |= kRanked | static_cast<uint32_t>(slot);
  }

  const str dailyKey = DailyBestKey(keyBase, TLocalTime{record.year, record.month, record.day});
  double best = CRecord::kEmptyTime;
  if (store.ValueExists(section, dailyKey)) {
    const str value = store.ReadString(section, dailyKey, "");
    CRecord today;
    if (DecodeRecord(today, value, section, keyBase, crc)) {
      Trace("Today ", -1, today);
      best = today.timeMs;
    } else {
      flags |= kDataError;
    }
  }
  if (TimeKey(record.timeMs) < TimeKey(best)) {
    if (!store.WriteString(section, dailyKey, EncodeRecord(record, section, keyBase, crc)))
      return kStoreFailed;
    changed = true;
    flags |= kTodaysBest;
  }
  return flags;
}

uint32_t LoadRanking(TRanking& ranking, std::string_view sourcePath, const TRule& rule) {
  CIniFile store(RecordStorePath(), kRecordStoreOptions);
  return LoadRankingIn(store, RecordSection(sourcePath), rule, ranking);
}

uint32_t LoadHistory(std::vector<CRecord>& list, std::string_view sourcePath,
                     const TRule& rule) {
  CIniFile store(RecordStorePath(), kRecordStoreOptions);
  return LoadHistoryIn(store, RecordSection(sourcePath), rule, list);
}

uint32_t StoreResult(CRecord& record, double timeMs, int32_t misses,
                     std::string_view sourcePath, const TRule& rule) {
  SetNow(record);
  if (record.count == 0) record.count = rule.len;
  record.timeMs = timeMs;
  record.misses = misses;
  try {
    const str path = RecordStorePath();
    if (!CreateDirectories(DirName(path))) return kStoreFailed;
    // Another running copy rewrites the whole store too: without the lock the later writer
    // drops the other's result. A lock that cannot be had must not cost this result either.
    CFileLock lock;
    std::string lockError;
    if (!lock.Lock(path + ".lock", &lockError))
      DebugDebugger().Print("record store: storing without the lock (%s)\n", lockError.c_str());
    // No write option: the file is written once, below, and replaced as a whole, so a crash or a
    // full disk leaves the previous store in place.
    CIniFile store(path, kRecordStoreOptions);
    bool changed = false;
    uint32_t flags = StoreResultIn(store, RecordSection(sourcePath), rule, record, changed);
    if (flags & kStoreFailed) return kStoreFailed;
    if (changed && !store.UpdateFile()) return kStoreFailed;
    return flags;
  } catch (const std::bad_alloc&) {
    return kStoreFailed;
  }
}

str ReadRecordLine(std::string_view text, bool* understood) {
  static const str kNoData = Utf8ToSjis("クリップボードに\nデータが入ってません。");
  static const str kBrokenRule = Utf8ToSjis("ルール部分が壊れています");
  static const str kDailyFormat = Utf8ToSjis("%04x/%02x/%02xの最高記録\n");
  static const str kSlotFormat = Utf8ToSjis("%d位\n");

  if (understood) *understood = false;
  // A line taken from an editor usually brings its line break along.
  str line = Trim(text, "\r\n", kTrimAll | kTrimRight);
  strs parts;
  Split(parts, line, "=", false);
  if (line.empty() || line[0] != 'R' || parts.size() < 2) return kNoData;
  std::string_view key = std::string_view(parts[0]).substr(1);
  const str& value = parts[1];

  TRule rule;
  if (ParseKeyText(key, rule) == 0) return kBrokenRule;
  std::string_view rest = key.size() > 12 ? key.substr(12) : std::string_view();

  if (understood) *understood = true;
  str message = Format("RULE len=%d err=%d bs=%d\n", static_cast<int>(rule.len), static_cast<int>(rule.err),
                       rule.bs ? 1 : 0);
  if (!rest.empty() && rest[0] == '_') {
    uint32_t d = ReadHexNumber(rest.substr(1));
    message += Format(kDailyFormat.c_str(), d >> 16, (d >> 8) & 0xFF, d & 0xFF);
  } else {
    message += Format(kSlotFormat.c_str(), static_cast<int>(ReadHexNumber(rest)));
  }
  CMyCrc anyChecksum(CMyCrc::kAcceptAll);
  CRecord record;
  DecodeRecord(record, value, "stage", "rule", anyChecksum);
  return message + FormatDisplayLine(record);
}

}  // namespace uchiko
