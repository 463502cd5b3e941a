/*
 * Runs one practice attempt as a state. The constructor builds the text from the stage's words,
 * fixes the target and the ghost's pace, and draws everything. OnKey feeds each key to the input
 * method against the next characters, then advances the text, counts a miss or ends the run.
 * OnFrame steps the ghost on the game clock. Abort, GameOver and Finish each stamp the end time,
 * close the current word and call AfterRun. AfterRun hands the run to weak-word tracking and fills
 * the report that LastRunReport returns.
 */
#include "flow/game_state.h"

#include <cfloat>
#include <cmath>

#include "flow/clock.h"
#include "flow/global.h"
#include "flow/title_state.h"
#include "records/record_store.h"
#include "support/debug_output.h"
#include "support/encoding.h"

namespace uchiko {

std::unique_ptr<CState> MakeGame() { return std::make_unique<CsGame>(); }

namespace {

// A single report for the process: reset when each run is built, and filled by AfterRun when it
// ends.
TRunReport& Report() {
  static TRunReport report;
  return report;
}

}  // namespace

const TRunReport& LastRunReport() { return Report(); }

CsGame::CsGame() {
  CGlobal& g = Global();
  g.Refresh();
  marks_ = MakeSpaceMarks(g);
  g.stage.Generate(run_.words, g.rule.len);
  // Concatenates the words into text_ and marks each word's slot as not yet timed.
  for (size_t i = 0; i < run_.words.size(); ++i) {
    text_ += run_.words[i];
    run_.words.SetValue(i, kSlotNoTime);
  }
  restChars_ = CharCount(text_);
  // The target is the rule's length in characters, capped by the text length; an empty text gives
  // target 0.
  target_ = static_cast<uint32_t>(std::min<size_t>(g.rule.len, restChars_));
  g.keyMethod.Reset();
  // The start, end and ghost clocks all begin at construction, so run times count from the key
  // that started the run.
  const uint32_t now = GameClock().Now();
  run_.startTime = run_.endTime = now;
  ghostClock_ = now;
  ghostInterval_ = LoadGhost();
  Report() = TRunReport{};
  Report().text = text_;
  Report().target = target_;
  DrawAll();
}

double CsGame::LoadGhost() {
  CGlobal& g = Global();
  TRanking ranking;
  const uint32_t flags = LoadRanking(ranking, g.stage.FileName(), g.rule);
  if (flags & store_flags::kDataError) DebugDebugger().Print("LoadGhost data err\n");
  const CRecord& best = ranking[0];
  // The ghost interval is the best time divided by the characters typed; for example, 1000 ms over
  // 10 characters gives 100 ms each. DBL_MAX means there is no stored best, so the ghost never
  // moves.
  if (!best.IsEmpty() && best.timeMs > 0 && best.count != 0) return best.timeMs / best.count;
  return DBL_MAX;
}

// At most kExpectedChars characters, folded to hiragana.
str CsGame::Expected() const { return ToHiragana(SubChars(Rest(), 0, kExpectedChars)); }

void CsGame::DrawAll() {
  CGlobal& g = Global();
  DrawText(g, Rest(), run_.typed, target_, marks_);
  DrawGhost(g, Rest(), ghostOffset_, ghostInterval_ != DBL_MAX);
  DrawInput(g, g.keyMethod.Display(Expected()), lastJudge_, misses_, marks_);
}

void CsGame::Refresh() {
  CGlobal& g = Global();
  g.Refresh();
  marks_ = MakeSpaceMarks(g);
  DrawAll();
}

TStepResult CsGame::OnKey(const TKeyState& ks) {
  CGlobal& g = Global();
  const uint32_t now = GameClock().Now();
  // wordStart of 0 means unset, so the first key event of the run stamps it.
  if (run_.wordStart == 0) run_.wordStart = now;
  if (ToChar(ks) == kVkEscape) return Abort();
  // Without text nothing can be typed; a run of no characters is never stored.
  if (target_ == 0) return Abort();

  const str expected = Expected();
  const int previous = lastJudge_;
  CRoma& roma = g.keyMethod;
  // After a miss in non-Backspace mode, Backspaces are fed until the method judges non-negative
  // again, bounded by kMaxAutoCorrections. A key with code 0 skips this.
  if (!g.rule.bs && previous < 0 && ks.code != 0) {
    // Without Backspace mode the wrong input goes before the next key is judged.
    const TKeyState back(kVkBack);
    for (int i = 0; i < kMaxAutoCorrections; ++i) {
      roma.Feed(back, expected);
      if (roma.Judge(expected, g.rule.bs) >= 0) break;
    }
  }
  roma.Feed(ks, expected);
  const int j = roma.Judge(expected, g.rule.bs);
  // A positive j counts completed characters. restPos_ moves by their bytes, found through
  // SubChars' offset, and restChars_ drops by j clamped to what remains. The ghost's lead shrinks
  // by j.
  if (j > 0) {
    size_t offset = 0;
    SubChars(Rest(), static_cast<size_t>(j), 0, &offset);
    const size_t done = std::min<size_t>(static_cast<size_t>(j), restChars_);
    restPos_ += offset;
    restChars_ -= done;
    run_.typed += static_cast<uint32_t>(j);
    ghostOffset_ -= j;
    DrawText(g, Rest(), run_.typed, target_, marks_);
    DrawGhost(g, Rest(), ghostOffset_, ghostInterval_ != DBL_MAX);
    run_.wordTyped += static_cast<uint32_t>(j);
    // Once the current word's characters are all typed, WeakNext moves to the next word.
    if (run_.wordIndex < run_.words.size() &&
        CharCount(run_.words[run_.wordIndex]) <= run_.wordTyped)
      WeakNext(run_, now);
  } else if (j < 0 && previous >= 0) {
    ++misses_;
    run_.wordFlags |= 1;
    // Over the limit, the input is drawn in red before leaving, so the last frame shows the miss.
    if (misses_ > MissLimit(g.rule, target_)) {
      lastJudge_ = j;
      DrawInput(g, roma.Display(Expected()), j, misses_, marks_);
      return GameOver();
    }
  }
  lastJudge_ = j;
  // The method's buffer is cleared only after accepted characters.
  if (j > 0) roma.Clear();
  DrawInput(g, roma.Display(Expected()), j, misses_, marks_);
  if (run_.typed >= target_) return Finish();
  return {SF_REPAINT, nullptr};
}

TStepResult CsGame::OnFrame() {
  const uint32_t now = GameClock().Now();
  // The ghost steps once at least one interval has passed since ghostClock_. ghostClock_ moves by
  // the interval, not to now, so after a stall each frame steps until caught up. For example, with
  // a 100 ms interval and 350 ms elapsed, three frames step.
  if (static_cast<double>(now) - ghostClock_ < ghostInterval_) return {};
  ghostClock_ += ghostInterval_;
  // The ghost's lead never exceeds the characters still to type.
  if (static_cast<int64_t>(restChars_) > ghostOffset_) ghostOffset_ += 1;
  DrawGhost(Global(), Rest(), ghostOffset_, true);
  return {SF_REPAINT, nullptr};
}

uint32_t CsGame::MsUntilFrame() {
  if (ghostInterval_ == DBL_MAX) return kNoFrame;
  // The wait is rounded up, with 0 when overdue. It is capped below kNoFrame, which stands for no
  // ghost.
  const double wait = ghostClock_ + ghostInterval_ - static_cast<double>(GameClock().Now());
  if (wait <= 0) return 0;
  return wait >= kNoFrame ? kNoFrame - 1 : static_cast<uint32_t>(std::ceil(wait));
}

void CsGame::AfterRun() {
  CGlobal& g = Global();
  TWeakContext context{g.stage, g.statisEnglish, g.statisJapanese, g.weakCriterion, ResultLines()};
  ::uchiko::AfterRun(run_, context);
  TRunReport& r = Report();
  r.end = end_;
  r.typed = run_.typed;
  r.misses = misses_;
  // The unsigned difference stays correct across a wrap of the millisecond counter.
  r.timeMs = run_.endTime - run_.startTime;
  r.storeFlags = storeFlags_;
}

TStepResult CsGame::Abort() {
  const uint32_t now = GameClock().Now();
  // Esc leaves the result lines and the store untouched and returns to the title.
  WeakNext(run_, now);
  run_.endTime = now;
  end_ = TRunEnd::Aborted;
  AfterRun();
  return {0, MakeTitle};
}

str GameOverLine(uint32_t typed, uint32_t target, uint32_t err) {
  // The percentage is truncated and computed in 64 bits: 1 of 3 gives 33. Target 0 gives 0.
  const uint32_t p = target ? static_cast<uint32_t>(uint64_t{typed} * 100 / target) : 0;
  static const str head = Utf8ToSjis("** GAME OVER **    ");
  static const str reached = Utf8ToSjis("%d%%まで到達  ");
  static const str focus = Utf8ToSjis("全神経を集中して、慎重に!");
  static const str steady = Utf8ToSjis("集中力が途切れないように!");
  static const str close = Utf8ToSjis("惜しい!");
  static const str easier = Utf8ToSjis("もう少し甘い設定にしたら?");
  static const str pace = Utf8ToSjis("ペース配分を考えて!");
  static const str last = Utf8ToSjis("最後まで気を抜かない!");
  const str* advice;
  // The advice thresholds depend on the rule. With no misses allowed they are 50% and 90%;
  // otherwise 30%, 60% and 90%.
  if (err == 0) {
    advice = p < 50 ? &focus : p < 90 ? &steady : &close;
  } else {
    advice = p < 30 ? &easier : p < 60 ? &pace : p < 90 ? &last : &close;
  }
  return head + Format(reached.c_str(), static_cast<int>(p)) + *advice;
}

TStepResult CsGame::GameOver() {
  const uint32_t now = GameClock().Now();
  WeakNext(run_, now);
  run_.endTime = now;
  end_ = TRunEnd::GameOver;
  ResultLines().Clear();
  ResultLines().Add(GameOverLine(run_.typed, target_, Global().rule.err));
  AfterRun();
  return {0, MakeResult};
}

str AnnouncementLine(uint32_t f, const str& displayLine) {
  static const str dataError = Utf8ToSjis("?DATA ERROR?    ");
  static const str storeFailed = Utf8ToSjis("[エラー] データの保存ができません!!    ");
  static const str best = Utf8ToSjis("!!最高記録!!  ");
  static const str rank = Utf8ToSjis("[%d位]  ");
  static const str unranked = Utf8ToSjis("ランク外  ");
  static const str today = Utf8ToSjis("今日の最高記録!  ");
  str line;
  if (f & store_flags::kDataError) line += dataError;
  if (f & store_flags::kStoreFailed) line += storeFailed;
  if (f & store_flags::kRanked) {
    // The low bits hold a zero-based slot. Slot 0 announces the best record, and slot 4 shows
    // "[5位]".
    const int r = static_cast<int>(f & store_flags::kSlotMask) + 1;
    line += r == 1 ? best : Format(rank.c_str(), r);
  } else {
    line += unranked;
  }
  if (f & store_flags::kTodaysBest) line += today;
  return line + displayLine;
}

TStepResult CsGame::Finish() {
  CGlobal& g = Global();
  run_.endTime = GameClock().Now();
  WeakNext(run_, run_.endTime);
  end_ = TRunEnd::Finished;
  ResultLines().Clear();
  CRecord record;
  record.count = run_.typed;
  // The store flags are kept so AfterRun can copy them into the report.
  storeFlags_ = StoreResult(record, static_cast<double>(run_.endTime - run_.startTime),
                            static_cast<int32_t>(misses_), g.stage.FileName(), g.rule);
  ResultLines().Add(AnnouncementLine(storeFlags_, FormatDisplayLine(record)));
  AfterRun();
  return {SF_REPAINT, MakeResult};
}

}  // namespace uchiko
