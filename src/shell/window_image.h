// The pixels of the floating window: the handle with the rule indicator, the practice bitmap
// beside it, how its background becomes see-through, and the colours taken from the desktop
// behind it. Plain functions over images, so tests check them without a window.
#pragma once

#include <QImage>

#include <cstdint>

namespace uchiko {

// The window's transparent colour value: cream (platform colour, 0x00BBGGRR).
constexpr uint32_t kTransparentColor = 0x00F0FBFF;
// Side of the handle and of the indicator squares, in pixels.
constexpr int kHandleSize = 16;
constexpr int kIndicatorSize = 4;

// The indicator colour of the checked item at `position` of a rule list (platform colour).
uint32_t IndicatorColor(int position);
// A colour the key would make invisible gets each component flipped by 0x10.
uint32_t GuardColor(uint32_t color, uint32_t key);

struct TWindowLook {
  uint32_t handle = 0;            // platform colour of the handle (before the guard)
  int rulePositions[3] = {0, 0, 0};  // length, misses, Backspace
  uint32_t key = kTransparentColor;
  int blink = 0;                  // 0: none; odd: all black; even: all white
};

// The client area: the handle and indicator at the left, `bitmap` at (17, 0), the rest in the
// key colour; sized by the bitmap plus `extraHeight` below it. While blinking the whole area
// is black or white and the bitmap is not drawn.
QImage ComposeWindow(const QImage& bitmap, const TWindowLook& look, int extraHeight = 0);
// The same into `out`, reusing its pixels when the size is unchanged (once per frame).
void ComposeWindow(QImage& out, const QImage& bitmap, const TWindowLook& look, int extraHeight = 0,
                   int minWidth = 0);

// For a compositing desktop: pixels of the key colour become fully transparent, every other
// pixel stays opaque, as with a colour key.
QImage KeyToAlpha(const QImage& image, uint32_t key);

struct TAdaptedColors {
  uint32_t text = 0;
  uint32_t bar = 0;
  uint32_t back = 0;  // the practice bitmap's background
  double brightness = 0;
};

// The colours for the desktop seen in `capture`: the 18 x 22 pixels around the handle (one
// pixel margin). Its border pixels are averaged: the left column and the top row without its
// corners, plus the right column and the bottom row when the background is see-through.
TAdaptedColors AdaptColors(const QImage& capture, bool transparent, uint32_t key);

}  // namespace uchiko
