/*
 * Checks the growth log's layout and text with small, hand-built records. The Day helper makes
 * records with a fixed clock time and a default count of 400, so each expected pixel, label and
 * CSV line can be worked out by hand; the graph tests build a plot with MakeGraphPlot and then
 * read GridLines, SeriesPoints, MissRateScale and MissRatePoints from it. Other tests cover the
 * caption, the CSV lines and file, and a history list refilled after StoreResult, with a pinned
 * local clock so each store lands on a chosen day.
 */
#include "records/growth_log.h"

#include <gtest/gtest.h>

#include <cmath>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "records/record_store.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// The clock time 21:05:09 appears in every expected CSV line; a count of 400 over 60000 ms is a
// speed of 400.
CRecord Day(int year, int month, int day, double timeMs, int32_t misses = 0,
            uint32_t count = 400) {
  CRecord r;
  r.year = static_cast<uint16_t>(year);
  r.month = static_cast<uint8_t>(month);
  r.day = static_cast<uint8_t>(day);
  r.hour = 21;
  r.minute = 5;
  r.second = 9;
  r.timeMs = timeMs;
  r.misses = misses;
  r.count = count;
  return r;
}

TEST(GrowthLog, TwoGraphModes) {
  const TMakeGraph& time = MakeGraph(0);
  EXPECT_EQ(U8(time.title), "時間");
  EXPECT_EQ(U8(time.unit), "秒");
  EXPECT_EQ(time.step, 10000);
  EXPECT_EQ(time.divisor, 1000.0);
  const TMakeGraph& speed = MakeGraph(1);
  EXPECT_EQ(U8(speed.title), "速度");
  EXPECT_EQ(U8(speed.unit), "字/分");
  EXPECT_EQ(speed.step, 100);
  EXPECT_EQ(speed.divisor, 1.0);

  CRecord r = Day(2005, 3, 7, 60000);
  EXPECT_EQ(time.valueOf(r), 60000.0);
  EXPECT_EQ(speed.valueOf(r), 400.0);

  // Two switches return the mode to 0, so later tests still start from the time graph.
  EXPECT_EQ(DisplayMode(), 0);
  SwitchDisplayMode();
  EXPECT_EQ(DisplayMode(), 1);
  SwitchDisplayMode();
  EXPECT_EQ(DisplayMode(), 0);
}

TEST(GrowthLog, RoundUpToStep) {
  struct Case {
    double v;
    int step;
    int64_t r;
  };
  const Case cases[] = {
      {300, 100, 300},   {300.5, 100, 300}, {301, 100, 400},     {1, 100, 100},
      {0, 100, 0},       {41000, 10000, 50000}, {23400, 10000, 30000}, {40000, 10000, 40000},
      {1e300, 100, 4000000000000000000}, {NAN, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundUpToStep(c.v, c.step), c.r) << c.v << " by " << c.step;
}

TEST(GrowthLog, TimeAxisFromTheValues) {
  // Times between 23.4 s and 41.0 s: the axis runs from 20 to 50 seconds in steps of 10.
  const std::vector<CRecord> records = {Day(2005, 3, 1, 23400), Day(2005, 3, 5, 41000),
                                        Day(2005, 3, 11, 30000)};
  TGraphPlot plot;
  ASSERT_TRUE(MakeGraphPlot(plot, 509, 359, records, MakeGraph(0)));
  // A 509 by 359 bitmap leaves 381 by 295 after the 128 and 64 pixel margins.
  EXPECT_EQ(plot.plotWidth, 381);
  EXPECT_EQ(plot.plotHeight, 295);
  EXPECT_EQ(plot.d1 - plot.d0, 10);
  EXPECT_EQ(plot.bottom, 20000);
  EXPECT_EQ(plot.top, 50000);

  std::vector<std::string> labels;
  std::vector<int> ys;
  for (const TGridLine& line : GridLines(plot, MakeGraph(0))) {
    labels.push_back(line.label);
    ys.push_back(line.at.y);
    EXPECT_EQ(line.at.x, 64);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"20", "30", "40", "50"}));
  // The first line lies on the bottom edge and the last on the top edge.
  EXPECT_EQ(ys.front(), plot.Bottom());
  EXPECT_EQ(ys.back(), TGraphPlot::kTop);

  // The corners of the plot, and a point between them.
  EXPECT_EQ(plot.Map(plot.d0, 20000), (TPoint{64, 32 + 295}));
  EXPECT_EQ(plot.Map(plot.d1, 50000), (TPoint{64 + 381, 32}));
  // x = 5 * 38.1 + 64 = 254.5 and y = 327 - 147.5 = 179.5, both truncated.
  EXPECT_EQ(plot.Map(plot.d0 + 5, 35000), (TPoint{64 + 190, 32 + 147}));
  std::vector<TPoint> series = SeriesPoints(plot, records, MakeGraph(0));
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(series[0].x, 64);
  EXPECT_EQ(series[2].x, 64 + 381);
  // A dot's y depends only on its value, so the day passed here does not matter.
  EXPECT_EQ(series[1].y, plot.Map(plot.d0, 41000).y);
}

TEST(GrowthLog, SpeedAxisEndsAtAWholeStep) {
  // 400 characters in 80 s and in 120 s: 300 and 200 per minute.
  const std::vector<CRecord> records = {Day(2005, 3, 1, 80000), Day(2005, 3, 2, 120000)};
  TGraphPlot plot;
  ASSERT_TRUE(MakeGraphPlot(plot, 509, 359, records, MakeGraph(1)));
  // 400 characters in 80 s is 300 per minute; top R(300) = 300 and bottom R(200) - 100 = 100.
  EXPECT_EQ(plot.hi, 300.0);
  EXPECT_EQ(plot.top, 300);
  EXPECT_EQ(plot.bottom, 100);
  std::vector<std::string> labels;
  for (const TGridLine& line : GridLines(plot, MakeGraph(1))) labels.push_back(line.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"100", "200", "300"}));
}

TEST(GrowthLog, OneDaySpansOneDay) {
  const std::vector<CRecord> records = {Day(2005, 3, 7, 60000)};
  TGraphPlot plot;
  ASSERT_TRUE(MakeGraphPlot(plot, 509, 359, records, MakeGraph(0)));
  EXPECT_EQ(plot.d1, plot.d0 + 1);
  EXPECT_EQ(plot.d0, DayNumber(2005, 3, 7));
  EXPECT_EQ(SeriesPoints(plot, records, MakeGraph(0))[0].x, 64);
  // The value sits a whole step above the bottom of the axis.
  EXPECT_EQ(plot.bottom, 50000);
  EXPECT_EQ(plot.top, 60000);
  EXPECT_EQ(SeriesPoints(plot, records, MakeGraph(0))[0].y, TGraphPlot::kTop);

  // No records: false, and the dialog shows only the no-data text.
  EXPECT_FALSE(MakeGraphPlot(plot, 509, 359, {}, MakeGraph(0)));
  EXPECT_EQ(U8(NoDataText()), "データがありません");
}

TEST(GrowthLog, MissRateScale) {
  // The fields are len, err and bs; with len 50, rates are misses * 2.
  const TRule rule{50, 100, false};
  const std::vector<CRecord> records = {Day(2005, 3, 1, 60000, 0), Day(2005, 3, 2, 60000, 5),
                                        Day(2005, 3, 3, 60000, 30)};
  EXPECT_EQ(GraphMissRate(records[1], rule), 10.0);
  EXPECT_EQ(GraphMissRate(records[2], rule), 20.0) << "60 % is drawn at the top";
  EXPECT_EQ(GraphMissRate(records[0], TRule{0, 100, false}), 0.0);

  TGraphPlot plot;
  ASSERT_TRUE(MakeGraphPlot(plot, 509, 359, records, MakeGraph(0)));
  std::vector<TScaleMark> marks = MissRateScale(plot);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].label, " 0");
  EXPECT_EQ(marks[2].label, "20");
  EXPECT_EQ(marks[0].at, (TPoint{plot.Right(), plot.Bottom()}));
  // The same 179 as a value at mid-height in the time test, since 10 is half of the 20 % axis.
  EXPECT_EQ(marks[1].at.y, 32 + 147);
  EXPECT_EQ(marks[2].at, (TPoint{plot.Right(), TGraphPlot::kTop}));

  std::vector<TPoint> dots = MissRatePoints(plot, records, rule);
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0].y, plot.Bottom());
  EXPECT_EQ(dots[1].y, marks[1].at.y);
  EXPECT_EQ(dots[2].y, TGraphPlot::kTop);
  EXPECT_EQ(U8(MissRateCaption()), "% ミス率");
}

TEST(GrowthLog, WildValuesStayDrawable) {
  // NaN is skipped, so the range is -5 to 1e300: top clamps to 4e18 and bottom is 0 - 10000,
  // asking for some 4e14 lines.
  const std::vector<CRecord> records = {Day(2005, 3, 1, 1e300), Day(2005, 3, 2, NAN),
                                        Day(2005, 3, 3, -5)};
  TGraphPlot plot;
  ASSERT_TRUE(MakeGraphPlot(plot, 10, 10, records, MakeGraph(0)));
  EXPECT_LE(GridLines(plot, MakeGraph(0)).size(), kMaxGridLines);
  EXPECT_EQ(SeriesPoints(plot, records, MakeGraph(0)).size(), 3u);
}

TEST(GrowthLog, CaptionLine) {
  test::TempProgramFolder folder;
  struct Case {
    TRule rule;
    const char* caption;
  };
  const Case cases[] = {
      {{50, 10, false}, "問題\\e_English.mon 長さ50 ミス10% BSなし"},
      {{42195, 100, true}, "問題\\e_English.mon 長さ42195 ミス無制限  BSあり"},
      {{100, 0, false}, "問題\\e_English.mon 長さ100 ミス0% BSなし"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(GraphCaption(SJ("問題\\e_English.mon"), c.rule)), c.caption);
}

TEST(GrowthLog, CsvExport) {
  test::TempProgramFolder folder;
  CRecord a = Day(2005, 3, 1, 60000, 4, 400);
  CRecord b = Day(2005, 3, 2, 30500, 0, 200);
  CRecord c = Day(2005, 3, 4, 12345, 1, 0);  // no count: no rate rather than a division by 0
  c.comment = SJ("メモ");
  // The first expected line is the source followed by the rule's ToText fields.
  strs lines = CsvLines(SJ("問題\\e_English.mon"), TRule{400, 10, true}, {a, b, c});
  std::vector<std::string> text;
  for (const str& line : lines) text.push_back(U8(line));
  EXPECT_EQ(text, (std::vector<std::string>{
                      "問題\\e_English.mon,400,10,1",
                      "時間[秒],速度[字/分],ミス[回],ミス率[%],日付,時刻,コメント",
                      "60.00,400.00,4,1.0,2005/03/01,21:05:09,",
                      "30.50,393.44,0,0.0,2005/03/02,21:05:09,",
                      "12.35,0.00,1,0.0,2005/03/04,21:05:09,メモ",
                  }));

  EXPECT_TRUE(WriteCsv("out.csv", lines));
  EXPECT_EQ(folder.Get("out.csv"), CsvText(lines));
  EXPECT_EQ(CsvText({"a", "b"}), "a\r\nb\r\n");
  str error;
  // A folder that does not exist makes the write fail and fills in the error.
  EXPECT_FALSE(WriteCsv("missing\\folder\\out.csv", lines, &error));
  EXPECT_FALSE(error.empty());
}

TEST(GrowthLog, CsvMissRateDividesByTheRecordsCount) {
  struct Case {
    int32_t misses;
    uint32_t count;
    uint32_t len;  // the rule's
    const char* rate;
  };
  const Case cases[] = {
      {4, 200, 400, "2.0"},  // the graph, by the rule's len, would say 1.0
      {4, 800, 400, "0.5"},
      {1, 3, 400, "33.3"},   // not limited to 20 as on the graph
  };
  for (const Case& c : cases) {
    strs lines = CsvLines(SJ("問題\\e_English.mon"), TRule{c.len, 10, true},
                          {Day(2005, 3, 1, 60000, c.misses, c.count)});
    ASSERT_EQ(lines.size(), 3u);
    strs fields;
    Split(fields, lines[2], ",", false);
    ASSERT_GE(fields.size(), 4u) << lines[2];
    EXPECT_EQ(fields[3], c.rate) << c.misses << " misses in " << c.count;
  }
}

TEST(GrowthLog, HistoryListIsRefilledOnEveryShow) {
  test::TempProgramFolder folder;
  // The pinned date lets the second store fall on another day, giving two daily bests instead of
  // one.
  SetLocalClock([] { return TLocalTime{2005, 3, 7, 12, 0, 0}; });
  const str source = SJ("問題\\e_English.mon");
  const TRule rule{50, 100, false};
  CRecord r;
  StoreResult(r, 20000, 1, source, rule);
  // A stale entry that the reload must remove.
  HistoryList().push_back(CRecord());
  EXPECT_EQ(ReloadHistoryList(source, rule), 0u);
  ASSERT_EQ(HistoryList().size(), 1u);
  EXPECT_EQ(HistoryList()[0].timeMs, 20000);

  SetLocalClock([] { return TLocalTime{2005, 3, 8, 12, 0, 0}; });
  StoreResult(r, 25000, 1, source, rule);
  EXPECT_EQ(ReloadHistoryList(source, rule), 0u);
  ASSERT_EQ(HistoryList().size(), 2u);
  EXPECT_EQ(HistoryList()[1].timeMs, 25000);
  // Clock and list are restored so later tests see neither.
  SetLocalClock(nullptr);
  HistoryList().clear();
}

}  // namespace
}  // namespace uchiko
