/*
 * Builds the floating window's pixels as plain images. ComposeWindow fills the area with the key
 * colour, then draws the handle square, three indicator squares and the bitmap one column right of
 * the handle. GuardColor changes any colour equal to the key so that it is not made see-through.
 * KeyToAlpha turns exact key pixels transparent, and AdaptColors picks the text, bar and
 * background colours from the averaged border of a desktop capture.
 */
#include "shell/window_image.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "flow/cell_text.h"

namespace uchiko {

namespace {

constexpr uint32_t kIndicatorColors[] = {
    0x004488, 0x0000FF, 0x00AAFF, 0x00FFFF, 0x00FF00, 0xFF8800, 0xFF00FF, 0xCCCCCC, 0xFFFFFF,
};


}  // namespace

uint32_t IndicatorColor(int position) {
  // Negative or out-of-range positions fall back to the first entry.
  if (position < 0 || position >= static_cast<int>(std::size(kIndicatorColors))) position = 0;
  return kIndicatorColors[position];
}

uint32_t GuardColor(uint32_t color, uint32_t key) {
  // Only the low 24 bits are compared; a match has bit 4 of each byte flipped, e.g. key 0x00F0FBFF
  // becomes 0x00E0EBEF.
  return (color & 0xFFFFFF) == (key & 0xFFFFFF) ? (color ^ 0x101010) & 0xFFFFFF : color;
}

QImage ComposeWindow(const QImage& bitmap, const TWindowLook& look, int extraHeight) {
  QImage out;
  ComposeWindow(out, bitmap, look, extraHeight);
  return out;
}

void ComposeWindow(QImage& out, const QImage& bitmap, const TWindowLook& look, int extraHeight,
                   int minWidth) {
  // Handle, one gap column, then the bitmap: a 40-pixel bitmap gives 57; the height is at least 16
  // + 4 = 20 for the indicator.
  const int w = std::max(bitmap.width() + kHandleSize + 1, minWidth);
  const int h = std::max(bitmap.height(), kHandleSize + kIndicatorSize) + extraHeight;
  // Reallocates only when the size or format changes, otherwise the pixels are overwritten in
  // place.
  if (out.size() != QSize(w, h) || out.format() != QImage::Format_RGB32)
    out = QImage(w, h, QImage::Format_RGB32);
  if (look.blink) {
    // Odd blink values fill black and even ones white, and nothing else is drawn.
    out.fill(look.blink % 2 ? Qt::black : Qt::white);
    return;
  }
  out.fill(ToRgb(look.key));
  QPainter p(&out);
  p.fillRect(0, 0, kHandleSize, kHandleSize, QColor::fromRgb(ToRgb(GuardColor(look.handle, look.key))));
  for (int i = 0; i < 3; ++i) {
    const uint32_t c = GuardColor(IndicatorColor(look.rulePositions[i]), look.key);
    p.fillRect(i * kIndicatorSize, kHandleSize, kIndicatorSize, kIndicatorSize, QColor::fromRgb(ToRgb(c)));
  }
  p.drawImage(kHandleSize + 1, 0, bitmap);
}

QImage KeyToAlpha(const QImage& image, uint32_t key) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // After conversion, opaque pixels carry alpha 0xFF, so only exact key matches become 0.
  const QRgb k = ToRgb(key) | 0xFF000000u;
  for (int y = 0; y < out.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (line[x] == k) line[x] = 0;
  }
  return out;
}

TAdaptedColors AdaptColors(const QImage& capture, bool transparent, uint32_t key) {
  const QImage img = capture.convertToFormat(QImage::Format_RGB32);
  double r = 0, g = 0, b = 0;
  int n = 0;
  auto add = [&](int x, int y) {
    const QRgb p = img.pixel(x, y);
    r += qRed(p) / 255.0;
    g += qGreen(p) / 255.0;
    b += qBlue(p) / 255.0;
    ++n;
  };
  const int w = img.width(), h = img.height();
  for (int y = 0; y < h; ++y) {
    add(0, y);
    if (transparent && w > 1) add(w - 1, y);
  }
  // Starts at 1 and stops before w - 1 because the corner pixels were already counted by the
  // column loop.
  for (int x = 1; x + 1 < w; ++x) {
    add(x, 0);
    if (transparent && h > 1) add(x, h - 1);
  }
  TAdaptedColors out;
  // An empty capture has no samples; this avoids dividing by zero and leaves the means at 0.
  if (n == 0) n = 1;
  r /= n, g /= n, b /= n;
  if (transparent) {
    out.back = key;
  } else {
    // Packed with red in the low byte, matching the platform colour order.
    out.back = static_cast<uint32_t>(r * 255) | static_cast<uint32_t>(g * 255) << 8 |
               static_cast<uint32_t>(b * 255) << 16;
  }
  // Blue weighs only 0.114, so pure blue (0.114) gets white text while pure green (0.586) gets
  // black.
  out.brightness = std::clamp(0.289 * r + 0.586 * g + 0.114 * b, 0.0, 1.0);
  if (out.brightness >= 0.5) {
    out.text = 0x000000;
    out.bar = 0xCCCCCC;
  } else {
    out.text = 0xFFFFFF;
    out.bar = 0x444444;
  }
  return out;
}

}  // namespace uchiko
