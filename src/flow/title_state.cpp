/*
 * Builds the title and result screens, each a state that scrolls text lines and names the next
 * state's factory in the TStepResult it returns. Both draw through DrawTick only once
 * kScrollInterval milliseconds have passed since their last drawing, and MsUntilFrame reports the
 * wait until then. The title's lines come from TitleLines, which reads the stored ranking for the
 * open problem file and current rule. The result screen counts its drawings and lets a start key
 * return to the title only after enough of them.
 */
#include "flow/title_state.h"

#include "flow/auto_test.h"
#include "flow/clock.h"
#include "flow/global.h"
#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/debug_output.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {

std::unique_ptr<CState> MakeTitle() { return std::make_unique<CsTitle>(); }
std::unique_ptr<CState> MakeResult() { return std::make_unique<CsResult>(); }

namespace {

// The scrolling screens' drawing tick; true when it drew.
bool DrawTick(CScrollText& scroll, uint32_t& lastDraw) {
  const uint32_t now = GameClock().Now();
  // Unsigned subtraction keeps the elapsed time right even when the clock value wraps past its
  // maximum.
  if (now - lastDraw < kScrollInterval) return false;
  lastDraw = now;
  CGlobal& g = Global();
  g.bitmap.fill(ToRgb(g.backColor));
  scroll.Draw(g.bitmap);
  return true;
}

uint32_t MsUntilDraw(uint32_t lastDraw) {
  const uint32_t since = GameClock().Now() - lastDraw;
  // Example: drawn at 100, now 112 gives 18; once 30 or more have passed it gives 0, so a late
  // frame is due at once.
  return since >= kScrollInterval ? 0 : kScrollInterval - since;
}

bool IsStartKey(int c) { return c == kVkReturn || c == kVkSpace; }

}  // namespace

strs TitleLines() {
  CGlobal& g = Global();
  strs lines;
  TRanking ranking;
  const uint32_t flags = LoadRanking(ranking, g.stage.FileName(), g.rule);
  if (flags & store_flags::kDataError) {
    DebugDebugger().Print("DATA Error\n");
    lines.Add(" (Data Error) ");
  }
  static const str start = Utf8ToSjis("ｽﾍﾟｰｽｷｰで開始");
  lines.Add(start);
  int n = 0;
  while (n < kRankingSlots && !ranking[n].IsEmpty()) ++n;
  n = std::min(n, kTitleRanks);
  if (n > 0) {
    str name = BaseName(g.stage.FileName());
    // Cuts the extension off the base name so the header shows "w" for a file named w.mon.
    name.resize(name.size() - Extension(name).size());
    static const str header = Utf8ToSjis("{%s %d %d%s} のTOP%d");
    lines.Add(Format(header.c_str(), name.c_str(), static_cast<int>(g.rule.len),
                     static_cast<int>(g.rule.err), g.rule.bs ? " BS" : "", n));
    static const str rank = Utf8ToSjis("[%d位] ");
    for (int r = 1; r <= n; ++r) lines.Add(Format(rank.c_str(), r) + FormatDisplayLine(ranking[r - 1]));
  }
  return lines;
}

CsTitle::CsTitle() : scroll_(Global()) {
  scroll_.Clear();
  for (const str& line : TitleLines()) scroll_.Add(line);
  scroll_.RenderCurrent();
  lastDraw_ = GameClock().Now();
  AutoTest().TitleScript();
}

TStepResult CsTitle::OnKey(const TKeyState& ks) {
  const int c = ToChar(ks);
  if (IsStartKey(c)) {
    CGlobal& g = Global();
    if (!g.stage.IsEmpty()) return {0, MakeGame};
    static const str empty = Utf8ToSjis("\nは空っぽです。\n他の問題を選んでください。");
    static const str caption = Utf8ToSjis("メッセージ");
    ShowMessage(RecordSection(g.stage.FileName()) + empty, caption, MsgIcon::None, MsgButtons::Ok);
    return {};
  }
  // Any other key with a code skips the scroll; releases carry no code and are ignored.
  if (ks.code != 0) scroll_.Skip();
  return {};
}

TStepResult CsTitle::OnFrame() {
  if (!DrawTick(scroll_, lastDraw_)) return {};
  return {SF_REPAINT, nullptr};
}

uint32_t CsTitle::MsUntilFrame() { return MsUntilDraw(lastDraw_); }

CsResult::CsResult() : scroll_(Global()) {
  for (const str& line : ResultLines()) scroll_.Add(line);
  lastDraw_ = GameClock().Now();
  if (frameCount == 0) AutoTest().ResultScript();
}

TStepResult CsResult::OnKey(const TKeyState& ks) {
  if (IsStartKey(ToChar(ks))) {
    // Strictly more than kResultMinDraws: after exactly 30 drawings a start key is ignored and the
    // screen stays.
    if (drawCount_ > kResultMinDraws) return {0, MakeTitle};
    return {};
  }
  if (ks.code != 0) scroll_.Skip();
  return {};
}

uint32_t CsResult::MsUntilFrame() { return MsUntilDraw(lastDraw_); }

TStepResult CsResult::OnFrame() {
  if (!DrawTick(scroll_, lastDraw_)) return {};
  drawCount_ += 1;
  return {SF_REPAINT, nullptr};
}

}  // namespace uchiko
