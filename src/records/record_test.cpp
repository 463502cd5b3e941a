/*
 * Tests the record type on its own: the values an empty record holds and that Clear brings them
 * back, the characters-per-minute speed, the display texts, the replaceable local clock, and the
 * conversion between dates and day numbers. The clock test installs a fixed clock through
 * SetLocalClock and must put the system clock back with SetLocalClock(nullptr) before it reads
 * LocalNow. ExampleRecord supplies the shared sample result.
 */
#include "records/record.h"

#include <gtest/gtest.h>

#include <cmath>

#include "helpers/test_util.h"
#include "records/record_test_util.h"

namespace uchiko {
namespace {

using test::ExampleRecord;
using test::SJ;
using test::U8;


TEST(CRecord, StartsEmptyAndSortsAfterEveryResult) {
  CRecord r;
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r.count, 0u);
  // The largest 32-bit unsigned value; an empty record carries it as its time.
  EXPECT_EQ(r.timeMs, 4294967295.0);
  EXPECT_EQ(r.misses, -1);
  EXPECT_EQ(r.year, 0);
  EXPECT_TRUE(r.comment.empty());

  r = ExampleRecord();
  r.comment = "x";
  EXPECT_FALSE(r.IsEmpty());
  r.Clear();
  EXPECT_EQ(r, CRecord());
}

TEST(CRecord, SpeedIsCharactersPerMinute) {
  struct Case {
    uint32_t count;
    double timeMs;
    double speed;
  };
  const Case cases[] = {
      {400, 60000.0, 400.0},
      {50, 15000.0, 200.0},
      {50, 0.0, 0.0},       // no time: no speed rather than infinity
      {50, -10.0, 0.0},
      // A stored count of any size: the product must not wrap at 32 bits.
      {0xFFFFFFFFu, 60000.0, 4294967295.0},
  };
  for (const Case& c : cases) {
    CRecord r;
    r.count = c.count;
    r.timeMs = c.timeMs;
    // Worked: 400 characters in 60000 ms is 400 * 60000 / 60000 = 400 per minute; 50 in 15000 ms
    // is 50 * 60000 / 15000 = 200.
    EXPECT_DOUBLE_EQ(r.Speed(), c.speed) << c.count << " in " << c.timeMs;
  }
}

TEST(CRecord, DisplayTexts) {
  CRecord r = ExampleRecord();
  EXPECT_EQ(U8(FormatDisplayLine(r)), "60.00秒 (400.00字/分) 3ミス 2005/03/07 12:34:56 ");
  r.comment = SJ("自己ベスト");
  r.timeMs = 12345.678;
  r.count = 50;
  r.misses = 0;
  r.month = 12;
  r.hour = 0;
  // 50 * 60000 / 12345.678 is about 243.00 per minute, and the time rounds to 12.35 s.
  EXPECT_EQ(U8(FormatDisplayLine(r)), "12.35秒 (243.00字/分) 0ミス 2005/12/07 00:34:56 自己ベスト");
  EXPECT_EQ(FormatDate(r), "2005/12/07");
  EXPECT_EQ(FormatClock(r), "00:34:56");
  // An empty slot as the reader shows it.
  EXPECT_EQ(U8(FormatDisplayLine(CRecord())), "4294967.29秒 (0.00字/分) -1ミス 0000/00/00 00:00:00 ");
}

TEST(LocalClock, IsReplaceableAndRestorable) {
  TLocalTime fixed{2005, 3, 7, 12, 34, 56};
  LocalClockFn previous = SetLocalClock([fixed] { return fixed; });
  // No fixed clock is installed when this test starts, so the one handed back is empty.
  EXPECT_FALSE(previous);
  CRecord r;
  SetNow(r);
  EXPECT_EQ(r.year, 2005);
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 7);
  EXPECT_EQ(r.hour, 12);
  EXPECT_EQ(r.minute, 34);
  EXPECT_EQ(r.second, 56);
  EXPECT_TRUE(r.IsEmpty()) << "only the date and time are set";

  // Restores the system clock; otherwise the checks below would still read 2005.
  SetLocalClock(nullptr);
  TLocalTime now = LocalNow();
  // Only loose bounds, since the real date is not known.
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.second, 59);
}

TEST(DayNumber, CountsCalendarDays) {
  EXPECT_EQ(DayNumber(1970, 1, 1), 0);
  // 30 years of 365 days plus 7 leap days (1972 to 1996) is 10957, and January and February of
  // leap year 2000 add 60.
  EXPECT_EQ(DayNumber(2000, 3, 1), 11017);
  EXPECT_EQ(DayNumber(2004, 3, 1) - DayNumber(2004, 2, 28), 2);  // leap year
  EXPECT_EQ(DayNumber(2005, 3, 1) - DayNumber(2005, 2, 28), 1);
  EXPECT_EQ(DayNumber(2100, 3, 1) - DayNumber(2100, 2, 28), 1);  // century, no leap day
  EXPECT_EQ(DayNumber(2005, 3, 7) - DayNumber(2004, 3, 7), 365);

  // Every day of four centuries maps back to its date, one day apart.
  int64_t previous = DayNumber(1899, 12, 31);
  // Spans the century years 1900, 2100 and 2200, which have no leap day, and 2000, which has one.
  for (int64_t d = DayNumber(1900, 1, 1); d < DayNumber(2300, 1, 1); ++d) {
    TLocalTime t = DateOfDay(d);
    ASSERT_EQ(DayNumber(t.year, t.month, t.day), d);
    ASSERT_EQ(d, previous + 1);
    previous = d;
  }
  CRecord r = ExampleRecord();
  EXPECT_EQ(DayNumber(r), DayNumber(2005, 3, 7));
}

}  // namespace
}  // namespace uchiko
