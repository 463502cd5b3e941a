#include "flow/growth_graph.h"

#include <gtest/gtest.h>

#include <QRect>

#include "helpers/test_util.h"

namespace uchiko {
namespace {

using test::SJ;

// Colours no antialiased text edge can produce, so a pixel tells what drew it.
const TGraphColors kColors{QColor(255, 255, 240), QColor(0, 128, 255), QColor(0, 96, 0)};
const QRgb kRed = qRgb(255, 0, 0);

// 400 x 200 pixels of plot: x = 64 + days * 400 / span, y = 232 - value * scale.
constexpr int kWidth = 528;
constexpr int kHeight = 264;

CRecord Day(int day, uint32_t count, double timeMs, int32_t misses) {
  CRecord r;
  r.count = count;
  r.timeMs = timeMs;
  r.misses = misses;
  r.year = 2005;
  r.month = 3;
  r.day = static_cast<uint8_t>(day);
  r.hour = 12;
  return r;
}

QImage Draw(const std::vector<CRecord>& records, int mode, const TRule& rule) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  DrawGrowthGraph(image, records, MakeGraph(mode), SJ("問題\\e_English.mon"), rule, kColors);
  return image;
}

QRgb Rgb(const QColor& c) { return c.rgb(); }

// Pixels of the rectangle that are not the fill.
int Inked(const QImage& image, const QRect& area) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixel(x, y) != Rgb(kColors.window)) ++n;
  return n;
}

int CountInRow(const QImage& image, int y, int x0, int x1, QRgb color) {
  int n = 0;
  for (int x = x0; x <= x1; ++x)
    if (image.pixel(x, y) == color) ++n;
  return n;
}

// The smallest rectangle holding every inked pixel of the area.
QRect InkBounds(const QImage& image, const QRect& area) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != Rgb(kColors.window)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// Speeds 150, 320 and 480 characters per minute on days 0, 10 and 20 with miss rates 0 %,
// 5 % and 30 % of a 100-character rule.
std::vector<CRecord> ThreeDays() {
  return {Day(1, 100, 40000, 0), Day(11, 400, 75000, 5), Day(21, 400, 50000, 30)};
}
const TRule kRule100{100, 100, false};

TEST(GrowthGraph, EmptyHistoryShowsOnlyTheNoDataText) {
  const QImage image = Draw({}, 0, kRule100);
  EXPECT_GT(Inked(image, QRect(8, 8, 32, 32)), 0) << "the text starts at (8, 8)";
  const QRect text(8, 8, 360, 48);
  EXPECT_EQ(Inked(image, image.rect()), Inked(image, text)) << "ink outside the text";
  EXPECT_EQ(Inked(image, QRect(0, 0, kWidth, 8)), 0);
}

TEST(GrowthGraph, GridLinesLieAtWholeStepsFromBelowTheLowestToTheHighest) {
  const QImage image = Draw(ThreeDays(), 1, kRule100);
  // Speeds 150..480 give steps 100..500: 0.5 pixels per character per minute.
  const QRgb grid = Rgb(kColors.buttonFace);
  for (int y : {232, 182, 132, 82, 32}) {
    EXPECT_GT(CountInRow(image, y, 66, 462, grid), 360) << "line at " << y;
    EXPECT_LT(CountInRow(image, y - 2, 66, 462, grid), 40) << "above " << y;
    EXPECT_LT(CountInRow(image, y + 2, 66, 462, grid), 40) << "below " << y;
    EXPECT_GT(Inked(image, QRect(20, y - 5, 43, 11)), 0) << "label of the line at " << y;
  }
  EXPECT_EQ(CountInRow(image, 157, 66, 462, grid), 0) << "no line between the steps";
  // The axes at the first and the last day span the grid.
  for (int y = 32; y <= 232; y += 50) {
    EXPECT_EQ(image.pixel(64, y), grid) << y;
    EXPECT_EQ(image.pixel(464, y), grid) << y;
  }
}

TEST(GrowthGraph, DotsSitWhereTheirDaysAndValuesMap) {
  struct Case {
    const char* what;
    int mode;
    std::vector<std::pair<int, int>> dots;
    QRgb color;
  } cases[] = {
      // The axes are drawn over the centres of dots on the first and last day.
      {"speed", 1, {{64, 207}, {264, 122}, {464, 42}}, Rgb(kColors.windowText)},
      {"miss rate; 30 % stays at the top", 1, {{64, 232}, {264, 182}, {464, 32}}, kRed},
      {"miss rate in the time graph too", 0, {{64, 232}, {264, 182}, {464, 32}}, kRed},
  };
  for (const Case& c : cases) {
    const QImage image = Draw(ThreeDays(), c.mode, kRule100);
    for (auto [x, y] : c.dots) {
      EXPECT_EQ(image.pixel(x - 1, y), c.color) << c.what << " at " << x << "," << y;
      EXPECT_EQ(image.pixel(x + 1, y), c.color) << c.what << " at " << x << "," << y;
    }
  }
}

TEST(GrowthGraph, TimeGraphPutsTheSlowestDayHighest) {
  // 38.125 s, 74.875 s, 50.125 s: steps of 10 s from 30 s to 80 s, 0.004 pixels per
  // millisecond; the values land half way between two pixel rows.
  const std::vector<CRecord> days = {Day(1, 400, 38125, 0), Day(11, 400, 74875, 0),
                                     Day(21, 400, 50125, 0)};
  const QImage image = Draw(days, 0, kRule100);
  const QRgb ink = Rgb(kColors.windowText);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{64, 199}, {264, 52}, {464, 151}}) {
    EXPECT_EQ(image.pixel(x - 1, y), ink) << x << "," << y;
    EXPECT_EQ(image.pixel(x + 1, y), ink) << x << "," << y;
  }
}

TEST(GrowthGraph, OneDaySpansOneDayWithItsDateAtBothEnds) {
  // 400 characters per minute alone: the axis runs from 300 to 400.
  const std::vector<CRecord> one = {Day(7, 400, 60000, 10)};
  const QImage image = Draw(one, 1, kRule100);
  const QRgb ink = Rgb(kColors.windowText);
  EXPECT_EQ(image.pixel(63, 32), ink);
  EXPECT_EQ(image.pixel(65, 32), ink);
  // 10 % of the rule's 100 characters, half way up the right axis; a dot three pixels wide.
  EXPECT_EQ(image.pixel(63, 132), kRed);
  EXPECT_EQ(image.pixel(65, 132), kRed);
  EXPECT_NE(image.pixel(66, 132), kRed);
  EXPECT_NE(image.pixel(65, 129), kRed);
  EXPECT_NE(image.pixel(65, 135), kRed);
  // The second axis stands a whole plot width to the right.
  EXPECT_EQ(image.pixel(464, 100), Rgb(kColors.buttonFace));
  EXPECT_NE(image.pixel(300, 100), Rgb(kColors.buttonFace));

  // The same date under both ends.
  const QRect left = InkBounds(image, QRect(14, 236, 100, 28));
  const QRect right = InkBounds(image, QRect(414, 236, 100, 28));
  ASSERT_FALSE(left.isEmpty());
  ASSERT_FALSE(right.isEmpty());
  EXPECT_EQ(image.copy(left), image.copy(right));
  EXPECT_NEAR(left.center().x(), 64, 2);
  EXPECT_NEAR(right.center().x(), 464, 2);
}

TEST(GrowthGraph, NullBitmapIsLeftAlone) {
  QImage none;
  DrawGrowthGraph(none, ThreeDays(), MakeGraph(0), SJ("問題\\e_English.mon"), kRule100, kColors);
  EXPECT_TRUE(none.isNull());
}

}  // namespace
}  // namespace uchiko
