// The typing screen in the offscreen bitmap: the text still to type, a one-pixel ghost line,
// the progress bar and the input line with the miss count, each in a row laid out in
// character cells.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

#include "support/text.h"

namespace uchiko {

class CGlobal;

// The red of a miss (platform colour value), and the ghost's colour while the typist leads.
constexpr uint32_t kMissColor = 0x0000FF;
constexpr uint32_t kGhostBehindColor = 0xFFCC00;  // red 00, green CC, blue FF

enum TRow { kRowText = 0, kRowGhost = 1, kRowProgress = 2, kRowInput = 3 };

// A row's left, top, width and height, each coded as (cells << 8) | pixels; 255 cells stand
// for the whole bitmap width or height.
struct TRowCode {
  uint16_t left, top, width, height;
};
extern const TRowCode kRows[4];

// A coded value in pixels, for a cell extent and the bitmap's extent.
int DecodeRowValue(uint16_t value, int cell, int whole);
QRect RowRect(int row, QSize cell, QSize bitmap);
QRect RowRect(const CGlobal& global, int row);

// The mark a blank shows as: a dotted double underline in one cell, transparent elsewhere.
struct TSpaceMarks {
  QImage mark;      // in the text colour
  QImage markMiss;  // in red
};
TSpaceMarks MakeSpaceMarks(CGlobal& global);
// Draws the mark on every blank byte of s, s's first cell at the row's top left.
void DrawSpaceMarks(QImage& bitmap, const QRect& row, QSize cell, std::string_view s,
                    const QImage& mark);

// Text row and progress bar. target 0 leaves the bar empty.
void DrawText(CGlobal& global, std::string_view rest, uint32_t typed, uint32_t target,
              const TSpaceMarks& marks);
// The bar between ghost and typist: red while the ghost is ahead (offset > 0), sky blue
// while the typist leads. Without a ghost the row stays empty.
void DrawGhost(CGlobal& global, std::string_view rest, int ghostOffset, bool hasGhost = true);
// The pending input, red after a miss (judge < 0), and the miss count at the right.
void DrawInput(CGlobal& global, std::string_view display, int judge, uint32_t misses,
               const TSpaceMarks& marks);

}  // namespace uchiko
