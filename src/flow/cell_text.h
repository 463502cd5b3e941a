// Text on the character-cell grid of the practice display: a one-byte character takes one
// cell (the width of "W"), a double-byte character two, each drawn at its own cell position,
// so text, space marks and ghost lengths line up whatever the font's own advances. Glyphs are
// rendered once per character and colour and then blended straight into the bitmap, which
// keeps a key's redraw far below a millisecond.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/text.h"

namespace uchiko {

// Platform colour values (0x00BBGGRR) and the bitmap's pixels.
QRgb ToRgb(uint32_t color);
uint32_t FromRgb(QRgb rgb);

// Fills a rectangle of an RGB32 bitmap, clipped to the bitmap.
void FillRect(QImage& image, int x, int y, int w, int h, uint32_t color);
// Blends a premultiplied ARGB image onto an RGB32 bitmap at (x, y), clipped.
void BlendImage(QImage& target, int x, int y, const QImage& source);

class CCellText {
public:
  // Renders with this font; antialias off gives two-colour glyphs (no fringe against a
  // colour key).
  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  // The cell: the extent of "W".
  QSize Cell() const { return cell_; }

  // Cells the text takes (two per double-byte character); stops at a line feed, since
  // what follows it would be drawn below the line.
  static size_t Cells(std::string_view text);
  // Width in pixels of Cells(text).
  int Width(std::string_view text) const { return static_cast<int>(Cells(text)) * cell_.width(); }

  // Draws text with a transparent background, its first cell at (x, y); characters wholly
  // outside the target are skipped without being looked at more than once.
  void Draw(QImage& target, int x, int y, std::string_view text, uint32_t color);

  // The glyph of one character (the code of CharCodeAt), cells wide, in colour.
  const QImage& Glyph(uint32_t code, uint32_t color) { return Rendered(code, color).image; }

private:
  // A glyph's ink as runs of pixels: opaque runs are filled, the few partly transparent
  // pixels of antialiased text blended one by one. Most of a cell is empty, so this is far
  // cheaper than blending every pixel.
  struct TSpan {
    int16_t y, x0, x1;
    bool blend;
  };
  struct TGlyph {
    QImage image;
    std::vector<TSpan> spans;
  };
  const TGlyph& Rendered(uint32_t code, uint32_t color);
  static void DrawSpans(QImage& target, int x, int y, const TGlyph& glyph);

  QFont font_;
  QSize cell_{8, 16};
  int ascent_ = 0;
  std::unordered_map<uint64_t, TGlyph> glyphs_;
};

}  // namespace uchiko
