/*
 * Feeds each key event to the shared CRoma holder with the hiragana look-ahead. A positive
 * judgement moves that many characters from rest_ to done_ and counts them toward target_.
 */
#include "input/typing_run.h"

namespace uchiko {

CTypingRun::CTypingRun(CRoma& roma, str text, bool correction)
    : roma_(roma), rest_(std::move(text)), correction_(correction) {
  target_ = static_cast<uint32_t>(CharCount(rest_));
  roma_.Reset();
}

str CTypingRun::Expected() const { return ToHiragana(SubChars(rest_, 0, kLookAhead)); }

int CTypingRun::Key(const TKeyState& ks) {
  if (aborted_ || Finished()) return 0;
  if (ToChar(ks) == kVkEscape) {
    aborted_ = true;
    return 0;
  }
  str expected = Expected();
  int previous = lastJudge_;
  if (!correction_ && previous < 0 && ks.code != 0) {
    // Without Backspace mode the wrong input goes before the next key is judged.
    const TKeyState back(kVkBack);
    for (int i = 0; i < kMaxCorrections; ++i) {
      roma_.Feed(back, expected);
      if (roma_.Judge(expected, correction_) >= 0) break;
    }
  }
  roma_.Feed(ks, expected);
  int j = roma_.Judge(expected, correction_);
  if (j > 0) {
    size_t offset = 0;
    // Only the byte offset of j characters is wanted, so done_ keeps the text's own form (カン, not
    // かん).
    SubChars(rest_, static_cast<size_t>(j), 0, &offset);
    done_ += rest_.substr(0, offset);
    rest_.erase(0, offset);
    typed_ += static_cast<uint32_t>(j);
  } else if (j < 0 && previous >= 0) {
    // Only a change from right to wrong counts, so several wrong keys at one position cost one
    // miss.
    ++misses_;
  }
  lastJudge_ = j;
  if (j > 0) roma_.Clear();
  return j;
}

}  // namespace uchiko
