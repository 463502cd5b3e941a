// One line of text scrolling from right to left across the practice display, the lines
// following each other in an endless cycle: the title and result screens.
#pragma once

#include <QImage>

#include <climits>
#include <cstdint>

#include "support/text.h"

namespace uchiko {

class CGlobal;

class CScrollText {
public:
  // The position after Clear: nothing rendered yet.
  static constexpr int kNoPosition = INT_MIN;

  explicit CScrollText(CGlobal& global) : global_(global) {}

  void Clear();
  void Add(const str& line) { lines_.Add(line); }
  // Moves the line one pixel left; once it has left the display, the next line enters at
  // the right edge.
  void Step();
  // Step 2 x cell width times.
  void Skip();
  // Step, then draw the line onto the bitmap at (x, 0).
  void Draw(QImage& canvas);
  // Renders the current line again (after a font change).
  void RenderCurrent();

  int X() const { return x_; }
  // The width of the rendered line: its text width, at least 3 pixels. Lines of any length
  // are drawn whole.
  int LineWidth() const { return lineWidth_; }
  uint32_t NextLine() const { return nextLine_; }
  const strs& Lines() const { return lines_; }
  // The line being shown; empty before the first rendering.
  const str& Current() const { return current_; }

private:
  void Render(size_t index);

  CGlobal& global_;
  strs lines_;
  str current_;
  int lineWidth_ = 0;
  int x_ = kNoPosition;
  uint32_t nextLine_ = 0;
  // The first character that may be visible, so a long line is not walked from its start
  // on every tick: its byte index and its x relative to the line's start.
  size_t firstByte_ = 0;
  int firstX_ = 0;
};

}  // namespace uchiko
