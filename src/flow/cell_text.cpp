/*
 * Pixel helpers and the cell-grid text renderer, both working on 32-bit bitmaps through raw row
 * pointers. Colours come in as 0x00BBGGRR and are converted to QRgb. Draw walks the text one
 * character at a time and gets each non-blank glyph from Rendered, which caches it by code and
 * colour. When Rendered first builds a glyph, it also records the glyph's ink as spans; DrawSpans
 * fills or blends those spans with clipping. SetFont sets the cell size and ascent; changing the
 * font empties the cache.
 */
#include "flow/cell_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "support/encoding.h"

namespace uchiko {

// The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QRgb ToRgb(uint32_t color) {
  return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
              static_cast<int>((color >> 16) & 0xFF));
}

// This is the inverse of ToRgb; alpha is dropped.
uint32_t FromRgb(QRgb rgb) {
  return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
         static_cast<uint32_t>(qBlue(rgb)) << 16;
}

void FillRect(QImage& image, int x, int y, int w, int h, uint32_t color) {
  // The rectangle is clipped to the image: x = -5 with w = 10 on a 100-wide image covers columns 0
  // to 4 only.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, image.width()), y1 = std::min(y + h, image.height());
  if (x0 >= x1 || y0 >= y1) return;
  const QRgb rgb = ToRgb(color);
  // One detach for the whole rectangle, and one row filled pixel by pixel: copying it to the
  // other rows is several times faster.
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  // Rows are addressed as QRgb, so the image must have 32 bits per pixel.
  auto* first = reinterpret_cast<QRgb*>(bits + y0 * stride) + x0;
  std::fill(first, first + (x1 - x0), rgb);
  const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(QRgb);
  for (int row = y0 + 1; row < y1; ++row)
    std::memcpy(reinterpret_cast<QRgb*>(bits + row * stride) + x0, first, bytes);
}

void BlendImage(QImage& target, int x, int y, const QImage& source) {
  // The source is clipped against the target: x = -3 skips the first three source columns.
  int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
  int sx1 = std::min(source.width(), target.width() - x);
  int sy1 = std::min(source.height(), target.height() - y);
  if (sx0 >= sx1 || sy0 >= sy1) return;
  // Row pointers from one detach: scanLine() checks for sharing on every call.
  uchar* dstBits = target.bits();
  const qsizetype dstStride = target.bytesPerLine();
  const uchar* srcBits = source.constBits();
  const qsizetype srcStride = source.bytesPerLine();
  for (int sy = sy0; sy < sy1; ++sy) {
    const auto* src = reinterpret_cast<const QRgb*>(srcBits + sy * srcStride);
    auto* dst = reinterpret_cast<QRgb*>(dstBits + (sy + y) * dstStride) + x;
    for (int sx = sx0; sx < sx1; ++sx) {
      const QRgb s = src[sx];
      const int a = qAlpha(s);
      if (a == 0) continue;
      if (a == 255) {
        dst[sx] = s | 0xFF000000u;
        continue;
      }
      const QRgb d = dst[sx];
      // The source is premultiplied, so only the destination is scaled: each channel is s + d *
      // (255 - a) / 255, rounded. With a = 128, source red 64 and destination red 200, the result
      // is 64 + 25527 / 255 = 64 + 100 = 164.
      const int keep = 255 - a;
      dst[sx] = qRgb(qRed(s) + (qRed(d) * keep + 127) / 255, qGreen(s) + (qGreen(d) * keep + 127) / 255,
                     qBlue(s) + (qBlue(d) * keep + 127) / 255);
    }
  }
}

void CCellText::SetFont(const QFont& font) {
  // Every run start refreshes the context; the same font keeps its rendered glyphs.
  if (!glyphs_.empty() && font == font_) return;
  font_ = font;
  QFontMetrics fm(font_);
  // Both dimensions are at least 1, so glyph images and cell steps are never empty.
  cell_ = QSize(std::max(1, fm.horizontalAdvance(QStringLiteral("W"))), std::max(1, fm.height()));
  ascent_ = fm.ascent();
  // Cached glyphs were rendered with the old font and cell size, so they must not be reused.
  glyphs_.clear();
}

// Each character adds its byte length, so a one-byte character followed by a double-byte one gives
// 3 cells.
size_t CCellText::Cells(std::string_view text) {
  size_t cells = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') break;
    size_t next = NextCharIndex(text, i);
    cells += next - i;
    i = next;
  }
  return cells;
}

const CCellText::TGlyph& CCellText::Rendered(uint32_t code, uint32_t color) {
  // The code fills the high 32 bits and the colour's low 24 bits fill the rest. The same character
  // in two colours is cached twice, and a colour's top byte has no effect on the key.
  const uint64_t key = static_cast<uint64_t>(code) << 32 | (color & 0xFFFFFF);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  const int cells = code > 0xFF ? 2 : 1;
  QImage glyph(cell_.width() * cells, cell_.height(), QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  str bytes;
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  const QString text = QString::fromStdString(SjisToUtf8(bytes));
  // A space stays fully transparent, so its span list is empty.
  if (code != ' ') {
    QPainter p(&glyph);
    p.setFont(font_);
    p.setPen(QColor(ToRgb(color)));
    // A glyph a little wider or narrower than its cells is centred on them.
    const int advance = QFontMetrics(font_).horizontalAdvance(text);
    // For example, two cells of 8 pixels with a 14-pixel advance start the text at x = 1.
    p.drawText((glyph.width() - advance) / 2, ascent_, text);
  }
  TGlyph g{std::move(glyph), {}};
  for (int y = 0; y < g.image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(g.image.constScanLine(y));
    // A run of identical opaque pixels becomes one fill span, while each partly transparent pixel
    // becomes its own one-pixel blend span. Three equal opaque pixels followed by a half-covered
    // one give two spans.
    for (int x = 0; x < g.image.width();) {
      const int a = qAlpha(row[x]);
      if (a == 0) {
        ++x;
      } else if (a < 255) {
        g.spans.push_back({static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(x + 1), true});
        ++x;
      } else {
        int end = x + 1;
        while (end < g.image.width() && qAlpha(row[end]) == 255 && row[end] == row[x]) ++end;
        g.spans.push_back({static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(end), false});
        x = end;
      }
    }
  }
  // The returned reference stays valid while the map grows, because rehashing keeps element
  // references; SetFont's clear ends its validity.
  return glyphs_.emplace(key, std::move(g)).first->second;
}

void CCellText::DrawSpans(QImage& target, int x, int y, const TGlyph& glyph) {
  uchar* bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  const int width = target.width(), height = target.height();
  for (const TSpan& s : glyph.spans) {
    const int ty = y + s.y;
    if (ty < 0 || ty >= height) continue;
    const int x0 = std::max(x + s.x0, 0), x1 = std::min(x + s.x1, width);
    if (x0 >= x1) continue;
    auto* dst = reinterpret_cast<QRgb*>(bits + ty * stride);
    // The span's colour is its first pixel. This holds for fill spans, whose pixels are all equal,
    // and for blend spans, which are one pixel wide.
    const QRgb src = reinterpret_cast<const QRgb*>(glyph.image.constScanLine(s.y))[s.x0];
    if (!s.blend) {
      std::fill(dst + x0, dst + x1, src | 0xFF000000u);
      continue;
    }
    const QRgb d = dst[x0];
    const int keep = 255 - qAlpha(src);
    dst[x0] = qRgb(qRed(src) + (qRed(d) * keep + 127) / 255, qGreen(src) + (qGreen(d) * keep + 127) / 255,
                   qBlue(src) + (qBlue(d) * keep + 127) / 255);
  }
}

void CCellText::Draw(QImage& target, int x, int y, std::string_view text, uint32_t color) {
  const int w = cell_.width();
  // Text lying wholly above or below the target is skipped without walking it.
  if (y >= target.height() || y + cell_.height() <= 0) return;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') break;
    const size_t next = NextCharIndex(text, i);
    const int cells = static_cast<int>(next - i);
    if (x >= target.width()) break;
    // A blank's glyph is empty: nothing to blend.
    if (x + cells * w > 0 && text[i] != ' ') {
      // A single byte is read as unsigned, so codes 0x80 to 0xFF stay positive.
      const uint32_t code = next - i == 2 ? CharCodeAt(text, i) : static_cast<unsigned char>(text[i]);
      DrawSpans(target, x, y, Rendered(code, color));
    }
    // x advances for blanks and skipped characters too, which keeps later characters on their grid
    // cells.
    x += cells * w;
    i = next;
  }
}

}  // namespace uchiko
