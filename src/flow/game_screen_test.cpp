// The drawing of the practice display, checked on the bitmap's pixels: the row layout, the
// ghost bar, the progress bar, the miss count, the space marks and the scrolling line.
#include "flow/game_screen.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "flow/global.h"
#include "flow/scroll_text.h"
#include "helpers/test_util.h"

namespace uchiko {
namespace {

using test::SJ;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;

class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    global.font.color = kWhite;
    global.barColor = kGrey;
    global.backColor = kBlack;
    global.Refresh();
    w = global.Cell().width();
    h = global.Cell().height();
    marks = MakeSpaceMarks(global);
  }
  uint32_t At(int x, int y) const { return FromRgb(global.bitmap.pixel(x, y)); }
  // Pixels of colour c in row y, from the left, until the first other colour.
  int RunOf(int y, uint32_t c) const {
    int x = 0;
    while (x < global.bitmap.width() && At(x, y) == c) ++x;
    return x;
  }
  bool AnyIn(const QRect& r, uint32_t c) const {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (At(x, y) == c) return true;
    return false;
  }

  CGlobal global;
  int w = 0, h = 0;
  TSpaceMarks marks;
};

TEST_F(ScreenTest, TheFontHasJapaneseGlyphsOnTheCellGrid) {
  EXPECT_EQ(std::string(FixedFontFamily()), "IPAGothic");
  EXPECT_EQ(QFontInfo(global.text.Font()).family(), QString("IPAGothic"));
  EXPECT_EQ(global.bitmap.width(), 20 * w);
  EXPECT_EQ(global.bitmap.height(), 2 * h + 8);
  EXPECT_EQ(CCellText::Cells(SJ("aあｱ")), 4u);
  // Each character in its own cells: あ's ink stays inside cells 1 and 2.
  global.text.Draw(global.bitmap, 0, 0, SJ("aあ"), kWhite);
  EXPECT_TRUE(AnyIn(QRect(w, 0, 2 * w, h), kWhite));
  EXPECT_FALSE(AnyIn(QRect(3 * w, 0, w, h), kWhite));
}

TEST_F(ScreenTest, GlyphsDrawnByTheirInkEqualBlendingTheWholeGlyph) {
  for (bool antialias : {false, true}) {
    global.antialias = antialias;
    global.backColor = 0x336699;
    global.Refresh();
    QImage blended = global.bitmap.copy();
    const str text = SJ("Wgあ漢ｶ_");
    global.text.Draw(global.bitmap, 3, 2, text, 0x00CCFF);
    int x = 3;
    for (size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) {
      const size_t n = NextCharIndex(text, i) - i;
      BlendImage(blended, x, 2, global.text.Glyph(CharCodeAt(text, i), 0x00CCFF));
      x += static_cast<int>(n) * w;
    }
    EXPECT_TRUE(global.bitmap == blended) << antialias;
    QImage plain(global.bitmap.size(), global.bitmap.format());
    plain.fill(ToRgb(0x336699));
    EXPECT_FALSE(global.bitmap == plain) << antialias;  // something was drawn
  }
}

TEST_F(ScreenTest, RowsAreCodedInCellsAndPixels) {
  struct Case {
    int row;
    QRect rect;
  } cases[] = {
      {kRowText, QRect(0, 0, 20 * 8, 16)},
      {kRowGhost, QRect(0, 17, 160, 1)},
      {kRowProgress, QRect(0, 19, 160, 4)},
      {kRowInput, QRect(0, 20, 160, 16)},
  };
  for (const Case& c : cases) EXPECT_EQ(RowRect(c.row, QSize(8, 16), QSize(160, 40)), c.rect) << c.row;
  EXPECT_EQ(DecodeRowValue(0xFF03, 8, 100), 103);
}

TEST_F(ScreenTest, TheGhostBarIsTheDistanceInCells) {
  struct Case {
    int offset;
    bool ghost;
    int cells;
    uint32_t color;
  } cases[] = {
      {0, true, 0, 0},
      {3, true, 3, kMissColor},           // the best result is ahead
      {-3, true, 3, kGhostBehindColor},   // the typist leads
      {-500, true, 20, kGhostBehindColor},  // cut at the right edge
      {-3, false, 0, 0},                  // nothing stored: no ghost
  };
  const int y = RowRect(global, kRowGhost).top();
  for (const Case& c : cases) {
    DrawGhost(global, SJ("abcdef"), c.offset, c.ghost);
    if (c.cells == 0) {
      EXPECT_EQ(RunOf(y, kBlack), global.bitmap.width()) << c.offset;
    } else {
      EXPECT_EQ(RunOf(y, c.color), c.cells * w) << c.offset;
    }
  }
  // Double-byte characters are two cells each.
  DrawGhost(global, SJ("あいう"), 2, true);
  EXPECT_EQ(RunOf(y, kMissColor), 4 * w);
}

TEST_F(ScreenTest, TheProgressBarShowsTypedOfTarget) {
  const int y = RowRect(global, kRowProgress).top();
  struct Case {
    uint32_t typed, target;
    int pixels;
  } cases[] = {{25, 50, 80}, {0, 50, 0}, {50, 50, 160}, {52, 50, 160}, {3, 0, 0}};
  for (const Case& c : cases) {
    DrawText(global, "abc", c.typed, c.target, marks);
    EXPECT_EQ(RunOf(y, kWhite), c.pixels * w / 8) << c.typed << "/" << c.target;
    if (c.pixels < 160) {
      EXPECT_EQ(At(global.bitmap.width() - 1, y), kGrey);
    }
  }
}

TEST_F(ScreenTest, TheMissCountIsAlwaysDrawnAtTheRight) {
  const QRect row = RowRect(global, kRowInput);
  DrawInput(global, "", 0, 0, marks);
  EXPECT_TRUE(AnyIn(QRect(row.right() - w + 1, row.top(), w, h), kWhite));
  EXPECT_FALSE(AnyIn(QRect(0, row.top(), row.width() - w, h), kWhite));
  DrawInput(global, "ab", -1, 12, marks);
  EXPECT_TRUE(AnyIn(QRect(0, row.top(), 2 * w, h), kMissColor));  // the wrong input is red
  EXPECT_TRUE(AnyIn(QRect(row.right() - 2 * w + 1, row.top(), 2 * w, h), kWhite));
}

TEST_F(ScreenTest, BlanksShowAsDottedUnderlines) {
  DrawText(global, "a b", 0, 10, marks);
  // Only odd columns other than the last of the cell keep ink.
  bool ink = false;
  for (int x = w; x < 2 * w; ++x)
    for (int y = 0; y < h; ++y)
      if (At(x, y) == kWhite) {
        ink = true;
        EXPECT_EQ((x - w) % 2, 1) << x;
        EXPECT_NE(x, 2 * w - 1);
      }
  EXPECT_TRUE(ink);
  const QRect input = RowRect(global, kRowInput);
  DrawInput(global, " ", -1, 0, marks);
  EXPECT_TRUE(AnyIn(QRect(0, input.top(), w, h), kMissColor));
}

TEST_F(ScreenTest, ScrollingEntersAtTheRightAndCyclesThroughTheLines) {
  CScrollText scroll(global);
  scroll.Clear();
  scroll.Add("ab");
  scroll.Add("cd");
  scroll.Draw(global.bitmap);
  EXPECT_EQ(scroll.X(), global.bitmap.width());
  EXPECT_EQ(scroll.Current(), "ab");
  // The line leaves fully (x + width < 0) before the next one enters.
  const int steps = global.bitmap.width() + 2 * w + 1;
  for (int i = 0; i < steps; ++i) scroll.Step();
  EXPECT_EQ(scroll.Current(), "ab");
  scroll.Step();
  EXPECT_EQ(scroll.Current(), "cd");
  EXPECT_EQ(scroll.X(), global.bitmap.width());
  for (int i = 0; i <= steps; ++i) scroll.Step();
  EXPECT_EQ(scroll.Current(), "ab");
}

TEST_F(ScreenTest, LongLinesScrollWhole) {
  // 1000 cells: far wider than 4096 pixels; its end must still show.
  CScrollText scroll(global);
  scroll.Add(str(999, '-') + "X");
  scroll.Draw(global.bitmap);
  EXPECT_EQ(scroll.LineWidth(), 1000 * w);
  for (int i = 0; i < global.bitmap.width() + 999 * w - 1; ++i) scroll.Step();
  global.bitmap.fill(ToRgb(kBlack));
  scroll.Draw(global.bitmap);
  // "X" is now in the first cell.
  EXPECT_TRUE(AnyIn(QRect(0, 0, w, h), kWhite));
}

}  // namespace
}  // namespace uchiko
