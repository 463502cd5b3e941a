/*
 * Draws the practice display into the offscreen bitmap, one row at a time. Each row's rectangle
 * comes from kRows, decoded against the cell size and the bitmap size. Each drawing routine first
 * clears its own row to the background colour and then paints into it. Blanks show as a prebuilt
 * mark image from MakeSpaceMarks, blended over each space cell. DrawText also draws the progress
 * bar, DrawGhost the one-pixel distance bar, and DrawInput the pending input with the miss count.
 */
#include "flow/game_screen.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "flow/global.h"

namespace uchiko {

// With 8x16 cells and a 160-pixel bitmap: ghost top 0x0101 is one cell plus one pixel, 17, with
// height 1. Progress top 0x0103 is 19, with height 4. Input top 0x0104 is 20, with a height of one
// cell, 16. The width 0xFF00 is the whole bitmap width.
const TRowCode kRows[4] = {
    {0x0000, 0x0000, 0xFF00, 0x0100},  // text
    {0x0000, 0x0101, 0xFF00, 0x0001},  // ghost
    {0x0000, 0x0103, 0xFF00, 0x0004},  // progress
    {0x0000, 0x0104, 0xFF00, 0x0100},  // input
};

// The high byte counts cells and the low byte adds pixels. For example, 0x0103 with a 16-pixel
// cell gives 19, and 0xFF03 with a whole extent of 100 gives 103.
int DecodeRowValue(uint16_t value, int cell, int whole) {
  const int cells = value >> 8, pixels = value & 0xFF;
  return (cells == 255 ? whole : cells * cell) + pixels;
}

// Horizontal values decode against the cell width and bitmap width; vertical ones against the cell
// height and bitmap height.
QRect RowRect(int row, QSize cell, QSize bitmap) {
  const TRowCode& r = kRows[row];
  return QRect(DecodeRowValue(r.left, cell.width(), bitmap.width()),
               DecodeRowValue(r.top, cell.height(), bitmap.height()),
               DecodeRowValue(r.width, cell.width(), bitmap.width()),
               DecodeRowValue(r.height, cell.height(), bitmap.height()));
}

QRect RowRect(const CGlobal& global, int row) {
  return RowRect(row, global.Cell(), global.bitmap.size());
}

namespace {

// Draws two underscores in the text font onto a transparent one-cell image, then blanks columns so
// the lines come out dotted.
QImage MakeMark(const CGlobal& global, uint32_t color) {
  const QSize cell = global.Cell();
  QImage mark(cell, QImage::Format_ARGB32_Premultiplied);
  mark.fill(Qt::transparent);
  {
    QPainter p(&mark);
    p.setFont(global.text.Font());
    p.setPen(QColor(ToRgb(color)));
    const int ascent = QFontMetrics(global.text.Font()).ascent();
    // Two underlines two pixels apart.
    p.drawText(0, ascent - 2, QStringLiteral("_"));
    p.drawText(0, ascent - 4, QStringLiteral("_"));
  }
  // Clearing the even columns, the last and the first, dots the lines.
  auto clearColumn = [&mark](int x) {
    // Columns outside the image are ignored, so the callers below may pass indices past the width.
    if (x < 0 || x >= mark.width()) return;
    // Writes raw pixels straight into the ARGB32 premultiplied data; 0 is fully transparent.
    for (int y = 0; y < mark.height(); ++y) reinterpret_cast<QRgb*>(mark.scanLine(y))[x] = 0;
  };
  // The loop runs up to the larger of the cell's width and height; any column beyond the width is
  // dropped by the bounds check.
  const int m = std::max(cell.width(), cell.height());
  for (int x = 0; x < m; x += 2) clearColumn(x);
  // Clearing the last column keeps the mark off the cell's right edge.
  clearColumn(cell.width() - 1);
  clearColumn(0);
  return mark;
}

}  // namespace

TSpaceMarks MakeSpaceMarks(CGlobal& global) {
  // The first mark uses the current text colour and the second uses kMissColor, so both must be
  // rebuilt when the text colour changes.
  return {MakeMark(global, global.TextColor()), MakeMark(global, kMissColor)};
}

void DrawSpaceMarks(QImage& bitmap, const QRect& row, QSize cell, std::string_view s,
                    const QImage& mark) {
  // Each byte of s takes one cell. Drawing stops at the first cell that starts at or past the
  // bitmap's right edge.
  const int limit = bitmap.width();
  for (size_t i = 0; i < s.size(); ++i) {
    const int x = row.left() + cell.width() * static_cast<int>(i);
    if (x >= limit) break;
    if (s[i] == ' ') BlendImage(bitmap, x, row.top(), mark);
  }
}

void DrawText(CGlobal& global, std::string_view rest, uint32_t typed, uint32_t target,
              const TSpaceMarks& marks) {
  const QSize cell = global.Cell();
  const QRect text = RowRect(global, kRowText);
  FillRect(global.bitmap, text.x(), text.y(), text.width(), text.height(), global.backColor);
  // Shows as many bytes as cells fit, plus two. For example, a 160-pixel row with 8-pixel cells
  // shows at most 22 bytes.
  const size_t n = static_cast<size_t>(text.width() / cell.width() + 2);
  const std::string_view shown = rest.substr(0, std::min(n, rest.size()));
  global.text.Draw(global.bitmap, text.x(), text.y(), shown, global.TextColor());
  DrawSpaceMarks(global.bitmap, text, cell, shown, marks.mark);

  const QRect bar = RowRect(global, kRowProgress);
  FillRect(global.bitmap, bar.x(), bar.y(), bar.width(), bar.height(), global.barColor);
  // With target 0 the bar keeps the bar colour. Otherwise the filled part is width*typed/target in
  // 64-bit arithmetic, clamped to the width: on 160 pixels, 25 of 50 gives 80 and 52 of 50 gives
  // 160.
  if (target != 0) {
    const uint64_t done =
        std::min<uint64_t>(static_cast<uint64_t>(bar.width()) * typed / target, bar.width());
    FillRect(global.bitmap, bar.x(), bar.y(), static_cast<int>(done), bar.height(),
             global.TextColor());
  }
}

void DrawGhost(CGlobal& global, std::string_view rest, int ghostOffset, bool hasGhost) {
  const QRect row = RowRect(global, kRowGhost);
  FillRect(global.bitmap, row.x(), row.y(), row.width(), row.height(), global.backColor);
  if (!hasGhost) return;
  const int w = global.Cell().width();
  // Only the characters that fit the bitmap matter; the bar is cut at its right edge.
  const size_t k = std::min<size_t>(static_cast<size_t>(std::abs(static_cast<int64_t>(ghostOffset))),
                                    static_cast<size_t>(global.bitmap.width() / w + 1));
  // Takes enough bytes for k double-byte characters. A short rest is padded with 50 blanks so the
  // bar can reach past the end of the text.
  str text(rest.substr(0, std::min(rest.size(), 2 * k + 2)));
  if (rest.size() < 50) text.append(50, ' ');
  size_t b = 0;
  // b becomes the byte index after k characters, which is their width in cells. For example, "あいう"
  // with an offset of 2 gives b = 4.
  for (size_t c = 0; c < k && b < text.size(); ++c) b = NextCharIndex(text, b);
  const uint32_t color = ghostOffset > 0 ? kMissColor : kGhostBehindColor;
  // The end is computed in 64 bits and clamped at the bitmap's right edge.
  const int64_t end = std::min<int64_t>(row.left() + static_cast<int64_t>(w) * static_cast<int64_t>(b),
                                        global.bitmap.width());
  FillRect(global.bitmap, row.left(), row.top(), static_cast<int>(end - row.left()), row.height(),
           color);
}

void DrawInput(CGlobal& global, std::string_view display, int judge, uint32_t misses,
               const TSpaceMarks& marks) {
  const QRect row = RowRect(global, kRowInput);
  FillRect(global.bitmap, row.x(), row.y(), row.width(), row.height(), global.backColor);
  // A negative judge draws the input and its space marks in red; the miss count always keeps the
  // text colour.
  const uint32_t color = judge < 0 ? kMissColor : global.TextColor();
  global.text.Draw(global.bitmap, row.x(), row.y(), display, color);
  DrawSpaceMarks(global.bitmap, row, global.Cell(), display, judge < 0 ? marks.markMiss : marks.mark);
  const str count = Format("%d", static_cast<int>(misses));
  // The count is right-aligned against the bitmap's right edge by its own drawn width.
  global.text.Draw(global.bitmap, global.bitmap.width() - global.text.Width(count), row.top(), count,
                   global.TextColor());
}

}  // namespace uchiko
