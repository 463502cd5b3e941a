#include "shell/window_image.h"

#include <gtest/gtest.h>

#include "flow/cell_text.h"

namespace uchiko {
namespace {

uint32_t At(const QImage& img, int x, int y) { return FromRgb(img.pixel(x, y)); }

TEST(WindowImage, RuleIndicatorColours) {
  struct Case {
    int position;
    uint32_t color;  // 0x00BBGGRR
  } cases[] = {
      {0, 0x004488},  // brown
      {1, 0x0000FF},  // red
      {2, 0x00AAFF},  // orange
      {3, 0x00FFFF},  // yellow
      {5, 0xFF8800},
      {8, 0xFFFFFF},
      {9, 0x004488},  // past the table: as the first
  };
  for (const auto& c : cases) EXPECT_EQ(IndicatorColor(c.position), c.color) << c.position;
}

TEST(WindowImage, GuardKeepsColoursVisible) {
  EXPECT_EQ(GuardColor(kTransparentColor, kTransparentColor), kTransparentColor ^ 0x101010);
  EXPECT_EQ(GuardColor(0x0000FF, kTransparentColor), 0x0000FFu);
}

TEST(WindowImage, HandleIndicatorAndDisplayAreLaidOutBesideEachOther) {
  QImage bitmap(40, 30, QImage::Format_RGB32);
  bitmap.fill(QColor(0, 0, 0));
  TWindowLook look;
  look.handle = 0x123456;
  look.rulePositions[0] = 3;  // 400 characters
  look.rulePositions[1] = 2;  // 4 %
  look.rulePositions[2] = 1;  // Backspace
  const QImage w = ComposeWindow(bitmap, look);
  EXPECT_EQ(w.size(), QSize(40 + 17, 30));
  EXPECT_EQ(At(w, 0, 0), 0x123456u);
  EXPECT_EQ(At(w, 15, 15), 0x123456u);
  EXPECT_EQ(At(w, 16, 0), kTransparentColor) << "the gap column";
  EXPECT_EQ(At(w, 1, 17), 0x00FFFFu) << "yellow";
  EXPECT_EQ(At(w, 5, 17), 0x00AAFFu) << "orange";
  EXPECT_EQ(At(w, 9, 19), 0x0000FFu) << "red";
  EXPECT_EQ(At(w, 13, 17), kTransparentColor);
  EXPECT_EQ(At(w, 0, 25), kTransparentColor) << "below the indicator";
  EXPECT_EQ(At(w, 17, 0), 0u) << "the display starts at 17";

  look.blink = 1;
  const QImage black = ComposeWindow(bitmap, look);
  EXPECT_EQ(At(black, 0, 0), 0u);
  EXPECT_EQ(At(black, 30, 10), 0u);
  look.blink = 2;
  EXPECT_EQ(At(ComposeWindow(bitmap, look), 30, 10), 0xFFFFFFu);
}

TEST(WindowImage, OnlyTheKeyBecomesTransparent) {
  QImage img(4, 1, QImage::Format_RGB32);
  const QRgb key = ToRgb(kTransparentColor);
  img.setPixel(0, 0, key);
  img.setPixel(1, 0, qRgb(0, 0, 0));
  img.setPixel(2, 0, qRgb(0x30, 0x8C, 0xC6));  // a handle colour: solid, not a blend
  img.setPixel(3, 0, qRgb(qRed(key), qGreen(key), qBlue(key) - 1));  // next to the key
  const QImage a = KeyToAlpha(img, kTransparentColor);
  EXPECT_EQ(a.pixel(0, 0), 0u);
  for (int x = 1; x < 4; ++x) {
    EXPECT_EQ(qAlpha(a.pixel(x, 0)), 255) << x;
    EXPECT_EQ(a.pixel(x, 0) & 0xFFFFFF, img.pixel(x, 0) & 0xFFFFFF) << x;
  }
}

TEST(WindowImage, ColoursFollowTheDesktopBehindTheHandle) {
  struct Case {
    const char* name;
    QColor outside;  // left column and top row
    QColor inside;   // right column and bottom row (seen only when see-through)
    bool transparent;
    uint32_t text, bar, back;
  } cases[] = {
      {"light desktop", Qt::white, Qt::white, true, 0x000000, 0xCCCCCC, kTransparentColor},
      {"dark desktop", Qt::black, Qt::black, true, 0xFFFFFF, 0x444444, kTransparentColor},
      // Not see-through: the window's own pixels at the right and bottom are not looked at,
      // and the background takes the desktop's mean colour.
      {"opaque window", QColor(0, 0, 255), Qt::white, false, 0xFFFFFF, 0x444444, 0xFF0000},
      // Blue weighs little: bright blue is still a dark background.
      {"blue", QColor(0, 0, 255), QColor(0, 0, 255), true, 0xFFFFFF, 0x444444, kTransparentColor},
      {"green", QColor(0, 255, 0), QColor(0, 255, 0), true, 0x000000, 0xCCCCCC, kTransparentColor},
  };
  for (const auto& c : cases) {
    QImage cap(18, 22, QImage::Format_RGB32);
    cap.fill(c.inside);
    for (int y = 0; y < 22; ++y) cap.setPixel(0, y, c.outside.rgb());
    for (int x = 0; x < 18; ++x) cap.setPixel(x, 0, c.outside.rgb());
    const TAdaptedColors a = AdaptColors(cap, c.transparent, kTransparentColor);
    EXPECT_EQ(a.text, c.text) << c.name;
    EXPECT_EQ(a.bar, c.bar) << c.name;
    EXPECT_EQ(a.back, c.back) << c.name;
  }
}

}  // namespace
}  // namespace uchiko
