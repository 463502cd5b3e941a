/*
 * Scrolls the lines of `lines_` from right to left in an endless cycle. `Step` moves `x_` one
 * pixel left until the line has fully left the display. It then places the next line, cycling, at
 * the bitmap's right edge. `Render` rebuilds `current_` and its width and resets the cached first
 * visible character. `Draw` advances that cache so it only moves forward while a line passes.
 */
#include "flow/scroll_text.h"

#include <algorithm>

#include "flow/global.h"

namespace uchiko {

void CScrollText::Clear() {
  lines_.Clear();
  x_ = kNoPosition;
  nextLine_ = 0;
}

void CScrollText::Render(size_t index) {
  // An index out of range renders an empty line, which still gets the 3-pixel minimum width.
  current_ = index < lines_.size() ? lines_[index] : str();
  lineWidth_ = std::max(3, global_.text.Width(current_));
  firstByte_ = 0;
  firstX_ = 0;
}

void CScrollText::Step() {
  // 64-bit: x is INT_MIN before the first rendering.
  if (static_cast<int64_t>(x_) + lineWidth_ >= 0) {
    x_ -= 1;
    return;
  }
  x_ = global_.bitmap.width();
  // This wraps back to the first line. It also covers a list that has shrunk.
  if (nextLine_ >= lines_.size()) nextLine_ = 0;
  Render(nextLine_);
  nextLine_ += 1;
}

void CScrollText::Skip() {
  for (int i = 0, n = 2 * global_.Cell().width(); i < n; ++i) Step();
}

void CScrollText::Draw(QImage& canvas) {
  Step();
  const int w = global_.Cell().width();
  // Characters that have left on the left side are passed over once, not on every tick.
  while (firstByte_ < current_.size() && current_[firstByte_] != '\n') {
    const size_t next = NextCharIndex(current_, firstByte_);
    // The character's width is taken as its byte count times the cell width.
    const int cells = static_cast<int>(next - firstByte_);
    // The loop stops at the first character whose right edge is still past x 0.
    if (x_ + firstX_ + cells * w > 0) break;
    firstX_ += cells * w;
    firstByte_ = next;
  }
  global_.text.Draw(canvas, x_ + firstX_, 0, std::string_view(current_).substr(firstByte_),
                    global_.TextColor());
}

void CScrollText::RenderCurrent() {
  if (lines_.empty()) return;
  // `nextLine_` already points past the shown line, so 0 means the last line of the list.
  Render(nextLine_ == 0 ? lines_.size() - 1 : nextLine_ - 1);
}

}  // namespace uchiko
