#include "records/record_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/file_size_limit.h"
#include "helpers/test_util.h"
#include "records/record_test_util.h"
#include "platform/file_system.h"
#include "support/encoding.h"
#include "support/ini_file.h"

namespace uchiko {
namespace {

using namespace store_flags;
using test::ExampleRecord;
using test::SJ;
using test::U8;


const char kExampleBody[] = "9001000000000000004CED4003000000D50703070C223800000000";
// The checksum for section "問題\e_English.mon" and rule 400/100/0, from a bitwise CRC
// written apart from the table code.
const char kExampleChecksum[] = "61864D96";

TEST(RecordValue, HasTheDocumentedLayout) {
  const str section = SJ("問題\\e_English.mon");
  const str base = RankingKeyBase(TRule{400, 100, false});
  EXPECT_EQ(base, "R000001906400");
  CMyCrc crc;
  EXPECT_EQ(EncodeRecord(ExampleRecord(), section, base, crc), str(kExampleBody) + kExampleChecksum);

  CRecord r = ExampleRecord();
  r.comment = SJ("自己ベスト");
  str value = EncodeRecord(r, section, base, crc);
  EXPECT_EQ(value.size(), 62 + 2 * r.comment.size());
  CRecord back;
  ASSERT_TRUE(DecodeRecord(back, value, section, base, crc));
  EXPECT_EQ(back, r);

  // Hex digits are read in either case.
  str lower = value;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  CMyCrc acceptAll(CMyCrc::kAcceptAll);
  ASSERT_TRUE(DecodeRecord(back, lower, section, base, acceptAll));
  EXPECT_EQ(back, r);
  // The checksum covers the characters as they stand, not the bytes they spell.
  EXPECT_FALSE(DecodeRecord(back, lower, section, base, crc));
}

TEST(RecordValue, TheCheckCoversEveryCharacterAndThePlace) {
  const str section = SJ("問題\\e_English.mon");
  const str base = RankingKeyBase(TRule{400, 100, false});
  CRecord r = ExampleRecord();
  r.comment = "ok";
  CMyCrc crc;
  const str value = EncodeRecord(r, section, base, crc);
  CRecord out;
  ASSERT_TRUE(DecodeRecord(out, value, section, base, crc));

  for (size_t i = 0; i < value.size(); ++i) {
    str edited = value;
    edited[i] = edited[i] == '0' ? '1' : '0';
    out = ExampleRecord();
    EXPECT_FALSE(DecodeRecord(out, edited, section, base, crc)) << "digit " << i;
    EXPECT_TRUE(out.IsEmpty()) << "a failed value leaves the record empty";
  }
  EXPECT_FALSE(DecodeRecord(out, value, SJ("問題\\j_日本語.mon"), base, crc)) << "other source";
  EXPECT_FALSE(DecodeRecord(out, value, section, RankingKeyBase(TRule{400, 100, true}), crc))
      << "other rule";
  for (size_t n = 0; n < 8; ++n)
    EXPECT_FALSE(DecodeRecord(out, value.substr(value.size() - n), section, base, crc))
        << "no room for a checksum in " << n << " characters";

  CMyCrc acceptAll(CMyCrc::kAcceptAll), rejectAll(CMyCrc::kRejectAll);
  EXPECT_TRUE(DecodeRecord(out, str(kExampleBody) + "00000000", "x", "y", acceptAll));
  EXPECT_EQ(out, ExampleRecord());
  EXPECT_FALSE(DecodeRecord(out, value, section, base, rejectAll));
}

TEST(RecordValue, TheMasterChecksumPassesAnywhere) {
  uint32_t m = MasterChecksum();
  str checksum = Format("%02X%02X%02X%02X", m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF, m >> 24);
  CMyCrc crc;
  CRecord out;
  EXPECT_TRUE(DecodeRecord(out, str(kExampleBody) + checksum, "any", "Rwhere", crc));
  EXPECT_EQ(out, ExampleRecord());
  // Even a mode that rejects every checksum accepts it.
  CMyCrc rejectAll(CMyCrc::kRejectAll);
  EXPECT_TRUE(DecodeRecord(out, str(kExampleBody) + checksum, "any", "Rwhere", rejectAll));
}

// Values the store never writes but a hand or the clipboard can: read as far as they go.
TEST(RecordValue, ShortOrOverlongFieldsReadAsFarAsTheValueGoes) {
  struct Case {
    const char* body;
    uint32_t count;
    int32_t misses;
    uint16_t year;
    const char* comment;
  };
  const Case cases[] = {
      {"", 0, 0, 0, ""},
      {"9001", 400, 0, 0, ""},                    // count cut short, the rest zero
      {"900", 0x90 | (0 << 8), 0, 0, ""},         // a lone digit is a byte of its own
      {"9001000000000000004CED4003000000D507", 400, 3, 2005, ""},
      // The comment says 4 GB but holds two bytes.
      {"9001000000000000004CED4003000000D50703070C2238FFFFFFFF4142", 400, 3, 2005, "AB"},
      // A zero byte ends the text.
      {"9001000000000000004CED4003000000D50703070C2238030000004100420000", 400, 3, 2005, "A"},
      // A non-hex character ends its byte.
      {"9Z01000000000000004CED4003000000", 9 | (1 << 8), 3, 0, ""},
  };
  CMyCrc acceptAll(CMyCrc::kAcceptAll);
  for (const Case& c : cases) {
    CRecord r;
    ASSERT_TRUE(DecodeRecord(r, str(c.body) + "00000000", "s", "k", acceptAll)) << c.body;
    EXPECT_EQ(r.count, c.count) << c.body;
    EXPECT_EQ(r.misses, c.misses) << c.body;
    EXPECT_EQ(r.year, c.year) << c.body;
    EXPECT_EQ(r.comment, c.comment) << c.body;
  }
}

TEST(RecordSection, IsTheProgramFormRelativeToTheProgramFolder) {
  test::TempProgramFolder folder;
  str home = Utf8ToSjis(folder.native());
  for (char& c : home)
    if (c == '/') c = '\\';
  struct Case {
    str path;
    str section;
  };
  const Case cases[] = {
      {SJ("問題\\e_English.mon"), SJ("問題\\e_English.mon")},
      {SJ("問題/e_English.mon"), SJ("問題\\e_English.mon")},
      {SJ(".\\問題\\9_苦手\\..\\e_English.mon"), SJ("問題\\e_English.mon")},
      {home + SJ("\\問題\\e_English.mon"), SJ("問題\\e_English.mon")},
      {home + SJ("\\..\\other\\a.mon"), SJ("..\\other\\a.mon")},
      // 表 ends in the byte of "\": one character, not a separator.
      {SJ("問題\\表.mon"), SJ("問題\\表.mon")},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(RecordSection(c.path)), U8(c.section)) << U8(c.path);
  // Outside the program folder: as many ".." steps as the folder is deep. On Windows the
  // folder's drive stays ("C:\\elsewhere").
  const std::string& native = folder.native();
  const std::string drive = native.size() > 1 && native[1] == ':' ? native.substr(0, 2) : "";
  std::string outside = drive + "\\elsewhere\\x.mon";
  str section = RecordSection(outside);
  size_t depth = std::count(folder.native().begin(), folder.native().end(), '/');
  str expected;
  for (size_t i = 0; i < depth; ++i) expected += "..\\";
  EXPECT_EQ(section, expected + "elsewhere\\x.mon");
}

// Paths written on Windows are absolute with their drive letter on every platform.
TEST(RecordSection, DriveLetterPathsAreAbsolute) {
  const std::string previous = ProgramFolder();
  SetProgramFolder("C:/prog");
  const struct {
    str path, section;
  } cases[] = {
      {SJ("C:\\prog\\問題\\a.mon"), SJ("問題\\a.mon")},
      {SJ("C:/prog/問題/a.mon"), SJ("問題\\a.mon")},
      {SJ("C:\\other\\a.mon"), SJ("..\\other\\a.mon")},
      {SJ("C:\\prog\\..\\prog\\a.mon"), SJ("a.mon")},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(RecordSection(c.path)), U8(c.section)) << U8(c.path);
  SetProgramFolder(previous);
}

// A store under a temporary program folder with a fixed local clock.
class RecordStoreTest : public ::testing::Test {
protected:
  RecordStoreTest() { SetClock({2005, 3, 7, 12, 34, 56}); }
  ~RecordStoreTest() override { SetLocalClock(nullptr); }

  void SetClock(TLocalTime now) {
    now_ = now;
    SetLocalClock([this] { return now_; });
  }

  uint32_t Store(double timeMs, int32_t misses = 0, const str& comment = "",
                 const TRule* rule = nullptr, const str* source = nullptr) {
    CRecord r;
    r.comment = comment;
    return StoreResult(r, timeMs, misses, source ? *source : source_, rule ? *rule : rule_);
  }
  TRanking Ranking(uint32_t* flags = nullptr, const TRule* rule = nullptr,
                   const str* source = nullptr) {
    TRanking ranking;
    uint32_t f = LoadRanking(ranking, source ? *source : source_, rule ? *rule : rule_);
    if (flags) *flags = f;
    return ranking;
  }
  static std::vector<double> Times(const TRanking& ranking) {
    std::vector<double> times;
    for (const CRecord& r : ranking) {
      if (r.IsEmpty()) break;
      times.push_back(r.timeMs);
    }
    return times;
  }
  std::string Bytes() const { return folder_.Get(RecordStorePath()); }
  str Section() const { return RecordSection(source_); }
  str Base() const { return RankingKeyBase(rule_); }
  // Sets a value by hand, as an editor would.
  void Put(const str& key, const str& value, const str* section = nullptr) {
    ASSERT_TRUE(CreateDirectories(DirName(RecordStorePath())));
    CIniFile ini(RecordStorePath());
    ASSERT_TRUE(ini.WriteString(section ? *section : Section(), key, value));
    ASSERT_TRUE(ini.UpdateFile());
  }
  void Delete(const str& key) {
    CIniFile ini(RecordStorePath());
    ini.DeleteKey(Section(), key);
    ASSERT_TRUE(ini.UpdateFile());
  }
  str Get(const str& key) {
    CIniFile ini(RecordStorePath());
    return ini.ReadString(Section(), key, "<missing>");
  }
  str Encoded(CRecord r, const str& key_base, const str* section = nullptr) {
    CMyCrc crc;
    return EncodeRecord(r, section ? *section : Section(), key_base, crc);
  }

  test::TempProgramFolder folder_;
  TLocalTime now_;
  str source_ = SJ("問題\\e_English.mon");
  TRule rule_{50, 10, false};
};

TEST_F(RecordStoreTest, FirstResultIsRankedFirstAndTodaysBest) {
  CRecord r;
  r.comment = "c";
  EXPECT_EQ(StoreResult(r, 12345.5, 2, source_, rule_), kRanked | kTodaysBest);
  // Stamped by the store: the clock's date, the rule's len for a zero count.
  EXPECT_EQ(r.count, 50u);
  EXPECT_EQ(r.timeMs, 12345.5);
  EXPECT_EQ(r.misses, 2);
  EXPECT_EQ(FormatDate(r) + " " + FormatClock(r), "2005/03/07 12:34:56");

  EXPECT_EQ(Get(Base() + "00"), Encoded(r, Base()));
  EXPECT_EQ(Get(Base() + "_20050307"), Encoded(r, Base()));
  strs keys;
  CIniFile(RecordStorePath()).ReadSection(Section(), keys);
  EXPECT_EQ(keys.size(), 2u);

  uint32_t flags = 1;
  TRanking ranking = Ranking(&flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(ranking[0], r);
  EXPECT_TRUE(ranking[1].IsEmpty());
  EXPECT_NE(Bytes().find("[" + Section() + "]\r\n"), std::string::npos);
}

TEST_F(RecordStoreTest, RanksByTimeAndKeepsTheBestFifty) {
  EXPECT_EQ(Store(30000, 0, "a"), kRanked | kTodaysBest | 0);
  EXPECT_EQ(Store(20000, 0, "b"), kRanked | kTodaysBest | 0);
  EXPECT_EQ(Store(25000, 0, "c"), kRanked | 1);  // slower than today's best
  EXPECT_EQ(Store(25000, 0, "d"), kRanked | 2);  // an equal time ranks after
  TRanking ranking = Ranking();
  std::string order;
  for (const CRecord& r : ranking) order += r.comment;
  EXPECT_EQ(order, "bcda");

  for (int i = 0; i < 56; ++i) Store(31000 + 10 * i);
  ranking = Ranking();
  EXPECT_EQ(Times(ranking).size(), 50u);
  EXPECT_EQ(ranking[49].timeMs, 31000 + 10 * 45);

  // Slower than all fifty, slower than today's best: nothing changes in the file.
  std::string before = Bytes();
  EXPECT_EQ(Store(99999), 0u);
  EXPECT_EQ(Bytes(), before);

  // On the next day the same result is that day's best without entering the ranking.
  SetClock({2005, 3, 8, 9, 0, 0});
  EXPECT_EQ(Store(99999), kTodaysBest);
  EXPECT_EQ(Store(99998), kTodaysBest);
  EXPECT_EQ(Store(99999), 0u);
  EXPECT_EQ(Times(Ranking()).size(), 50u);
  EXPECT_EQ(Store(19999), kRanked | kTodaysBest | 0);
}

TEST_F(RecordStoreTest, AResultAsFastAsTodaysBestIsNotTodaysBest) {
  EXPECT_EQ(Store(20000, 0, "first"), kRanked | kTodaysBest | 0);
  EXPECT_EQ(Store(20000, 0, "second"), kRanked | 1);
  std::vector<CRecord> history;
  LoadHistory(history, source_, rule_);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].comment, "first");

  // A full ranking of times no slower, then the next day's first result of the same time.
  for (int i = 0; i < kRankingSlots - 2; ++i) Store(10000 + i);
  SetClock({2005, 3, 8, 9, 0, 0});
  EXPECT_EQ(Store(20000, 0, "day two"), kTodaysBest);
  // Neither ranked nor today's best: nothing to store.
  const std::string before = Bytes();
  EXPECT_EQ(Store(20000, 0, "again"), 0u);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(RecordStoreTest, RulesAndSourcesHaveTheirOwnRankings) {
  const TRule withBs{50, 10, true};
  const str other = SJ("問題\\j_日本語.mon");
  EXPECT_EQ(Store(5000), kRanked | kTodaysBest);
  EXPECT_EQ(Store(6000, 0, "", &withBs), kRanked | kTodaysBest);
  EXPECT_EQ(Store(7000, 0, "", nullptr, &other), kRanked | kTodaysBest);
  EXPECT_EQ(Times(Ranking()), std::vector<double>{5000});
  EXPECT_EQ(Times(Ranking(nullptr, &withBs)), std::vector<double>{6000});
  EXPECT_EQ(Times(Ranking(nullptr, nullptr, &other)), std::vector<double>{7000});
}

// Two files whose names differ only in letter case are two problem files here: storing for
// one must not touch the other's ranking.
TEST_F(RecordStoreTest, NamesDifferingInCaseAreDifferentSources) {
  const str upper = SJ("問題\\E_English.mon");
  EXPECT_EQ(Store(5000), kRanked | kTodaysBest);
  EXPECT_EQ(Store(7000, 0, "", nullptr, &upper), kRanked | kTodaysBest);
  EXPECT_EQ(Store(4000), kRanked | kTodaysBest);
  EXPECT_EQ(Times(Ranking()), (std::vector<double>{4000, 5000}));
  EXPECT_EQ(Times(Ranking(nullptr, nullptr, &upper)), std::vector<double>{7000});
}

TEST_F(RecordStoreTest, KeysIgnoreCaseAndAnEmptyDailyBestIsADataError) {
  // A value written under a lower-case key by hand is still the slot's value.
  Put("r00000032" "0a00" "00", Encoded(ExampleRecord(), Base()));
  TRanking ranking;
  EXPECT_EQ(LoadRanking(ranking, source_, rule_) & kDataError, 0u);
  EXPECT_EQ(Times(ranking), std::vector<double>{60000});

  // An empty daily best fails its check like any value too short to carry one.
  Put(DailyBestKey(Base(), now_), "");
  EXPECT_EQ(Store(5000) & (kDataError | kTodaysBest), kDataError | kTodaysBest);
}

TEST_F(RecordStoreTest, MovedValuesPassCopiedOnesFail) {
  Store(5000, 1, "best");
  const str value = Get(Base() + "00");

  // To another slot of the same ranking, and as a daily best: still valid.
  Delete(Base() + "00");
  Put(Base() + "07", value);
  uint32_t flags = 0;
  TRanking ranking = Ranking(&flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(ranking[0].comment, "best");
  std::vector<CRecord> history;
  Put(Base() + "_20050306", value);
  EXPECT_EQ(LoadHistory(history, source_, rule_), 0u);
  EXPECT_EQ(history.size(), 2u);

  // Into another source's section, or under another rule of this one: broken.
  const str other = SJ("問題\\j_日本語.mon");
  const str otherSection = RecordSection(other);
  Put(Base() + "00", value, &otherSection);
  EXPECT_TRUE(Times(Ranking(&flags, nullptr, &other)).empty());
  EXPECT_EQ(flags, kDataError);
  const TRule otherRule{100, 10, false};
  Put(RankingKeyBase(otherRule) + "00", value);
  EXPECT_TRUE(Times(Ranking(&flags, &otherRule)).empty());
  EXPECT_EQ(flags, kDataError);
}

TEST_F(RecordStoreTest, BrokenValuesAreLeftOutAndDroppedAtTheNextRankedStore) {
  for (int i = 0; i < 10; ++i) Store(1000 * (i + 1));
  str broken = Get(Base() + "03");
  broken[10] = broken[10] == 'A' ? 'B' : 'A';
  Put(Base() + "03", broken);

  uint32_t flags = 0;
  TRanking ranking = Ranking(&flags);
  EXPECT_EQ(flags, kDataError);
  EXPECT_EQ(Times(ranking), (std::vector<double>{1000, 2000, 3000, 5000, 6000, 7000, 8000,
                                                 9000, 10000}));

  EXPECT_EQ(Store(4500), kRanked | kDataError | 3);
  EXPECT_EQ(Times(Ranking(&flags)),
            (std::vector<double>{1000, 2000, 3000, 4500, 5000, 6000, 7000, 8000, 9000, 10000}));
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(Bytes().find(broken), std::string::npos);
  EXPECT_EQ(Get(Base() + "0A"), "<missing>");

  // A broken daily best counts as absent.
  Put(Base() + "_20050307", broken);
  EXPECT_EQ(Store(30000), kRanked | kDataError | kTodaysBest | 10);
}

TEST_F(RecordStoreTest, AValueWithoutAResultIsAnEmptySlot) {
  // -1 misses marks an empty slot; such a value must not end the list before real results.
  CRecord none = ExampleRecord();
  none.timeMs = 100;
  none.misses = -1;
  Put(Base() + "00", Encoded(none, Base()));
  Put(Base() + "01", Encoded(ExampleRecord(), Base()));
  uint32_t flags = 1;
  EXPECT_EQ(Times(Ranking(&flags)), std::vector<double>{60000});
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(Store(70000), kRanked | kTodaysBest | 1);
  EXPECT_EQ(Get(Base() + "02"), "<missing>");
}

TEST_F(RecordStoreTest, ZeroCountsReadAsTheRuleLength) {
  CRecord r = ExampleRecord();
  r.count = 0;
  Put(Base() + "00", Encoded(r, Base()));
  Put(Base() + "_20050307", Encoded(r, Base()));
  EXPECT_EQ(Ranking()[0].count, 50u);
  std::vector<CRecord> history;
  LoadHistory(history, source_, rule_);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].count, 50u);
}

TEST_F(RecordStoreTest, HistoryCoversTodayAndTheYearBefore) {
  // 2004 has a leap day, so the oldest date shown is 2004/01/11, not 2004/01/10.
  SetClock({2005, 1, 10, 8, 0, 0});
  struct Day {
    const char* date;
    double timeMs;
    bool shown;
  };
  // In date order.
  const Day days[] = {
      {"20040110", 1000, false}, {"20040111", 2000, true}, {"20040229", 3000, true},
      {"20041231", 5000, true},  {"20050110", 4000, true}, {"20050111", 9000, false},
  };
  std::vector<double> expected;
  for (const Day& d : days) {
    CRecord r = ExampleRecord();
    r.timeMs = d.timeMs;
    Put(Base() + "_" + d.date, Encoded(r, Base()));
    if (d.shown) expected.push_back(d.timeMs);
  }
  Put(Base() + "_20040601", "");  // emptied by hand: skipped quietly
  std::vector<CRecord> history;
  history.push_back(CRecord());  // appended to, not replaced
  EXPECT_EQ(LoadHistory(history, source_, rule_), 0u);
  std::vector<double> times;
  for (size_t i = 1; i < history.size(); ++i) times.push_back(history[i].timeMs);
  EXPECT_EQ(times, expected);

  Put(Base() + "_20040701", "0123456789");
  history.clear();
  EXPECT_EQ(LoadHistory(history, source_, rule_), kDataError);
  EXPECT_EQ(history.size(), expected.size());
}

TEST_F(RecordStoreTest, AMissingStoreIsEmptyAndLoadsCreateNothing) {
  uint32_t flags = 1;
  EXPECT_TRUE(Ranking(&flags)[0].IsEmpty());
  EXPECT_EQ(flags, 0u);
  std::vector<CRecord> history;
  EXPECT_EQ(LoadHistory(history, source_, rule_), 0u);
  EXPECT_TRUE(history.empty());
  EXPECT_FALSE(DirectoryExists(DirName(RecordStorePath())));
}

TEST_F(RecordStoreTest, AStoreWrittenElsewhereVerifiesHere) {
  // The file as another installation wrote it: CR LF lines, the section in the program form.
  std::string bytes = "[" + SJ("問題\\e_English.mon") + "]\r\nR00000190640000=" + kExampleBody +
                      kExampleChecksum + "\r\n";
  folder_.Put(RecordStorePath(), bytes);
  const TRule rule{400, 100, false};
  uint32_t flags = 1;
  for (const str& source : {SJ("問題\\e_English.mon"), SJ("問題/e_English.mon")}) {
    TRanking ranking = Ranking(&flags, &rule, &source);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(ranking[0], ExampleRecord()) << U8(source);
  }
}

TEST_F(RecordStoreTest, AFailedStoreChangesNothing) {
  for (int i = 0; i < 20; ++i) Store(1000 + i, 0, "padding to make the file grow");
  const std::string before = Bytes();
  CRecord r;
  uint32_t flags;
  {
    test::FailingSaves full(RecordStorePath(), before.size() / 2);
    flags = StoreResult(r, 500, 0, source_, rule_);
  }
  EXPECT_EQ(flags, kStoreFailed);
  EXPECT_EQ(Bytes(), before);
  // Nothing left behind in the folder either: only the store and its lock file, which stays.
  std::vector<str> names;
  for (const DirEntry& e : ListDirectory(DirName(RecordStorePath()))) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<str>{"best.ini", "best.ini.lock"}));

  // The records folder cannot be made: a file is in its way.
  test::TempProgramFolder other;
  other.Put(DirName(RecordStorePath()), "not a folder");
  EXPECT_EQ(StoreResult(r, 500, 0, source_, rule_), kStoreFailed);
}

TEST_F(RecordStoreTest, ASectionThatCannotBeWrittenFailsTheStore) {
  // A line break in the path cannot become an ini section.
  const str odd = "a\nb.mon";
  CRecord r;
  EXPECT_EQ(StoreResult(r, 500, 0, odd, rule_), kStoreFailed);
  EXPECT_FALSE(FileExists(RecordStorePath()));
}

TEST(ReadRecordLine, DescribesAPastedLine) {
  const std::string display = "60.00秒 (400.00字/分) 3ミス 2005/03/07 12:34:56 ";
  const std::string value = std::string(kExampleBody) + "DEADBEEF";  // any checksum
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"", "クリップボードに\nデータが入ってません。"},
      {"X00000190640000=" + value, "クリップボードに\nデータが入ってません。"},
      {"R00000190640000", "クリップボードに\nデータが入ってません。"},
      {" R00000190640000=" + value, "クリップボードに\nデータが入ってません。"},
      {"RFFFFFFFF000000=" + value, "ルール部分が壊れています"},
      {"R00000190640000=" + value, "RULE len=400 err=100 bs=0\n0位\n" + display},
      {"R0000019064000B=" + value + "\r\n", "RULE len=400 err=100 bs=0\n11位\n" + display},
      {"R0000A4D30401_20050307=" + value,
       "RULE len=42195 err=4 bs=1\n2005/03/07の最高記録\n" + display},
      {"R000001906400=", "RULE len=400 err=100 bs=0\n0位\n" +
                             std::string("4294967.29秒 (0.00字/分) -1ミス 0000/00/00 00:00:00 ")},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(ReadRecordLine(c.line)), c.message) << c.line;
}

}  // namespace
}  // namespace uchiko
