// The title and result screens: what they scroll, which keys start and leave, the drawing
// interval, and the host's switching around them.
#include "flow/title_state.h"

#include <gtest/gtest.h>

#include "flow/flow_test_util.h"
#include "helpers/message_recorder.h"
#include "platform/file_system.h"
#include "records/record_store.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// Title() is null whenever the current state is not a title screen, because dynamic_cast gives
// null on a mismatch.
class TitleTest : public test::FlowTest {
protected:
  CsTitle* Title() { return dynamic_cast<CsTitle*>(main.State()); }
  // Stores finished runs of 10 characters taking 1000, 1100, ... ms.
  void StoreRuns(int n) {
    for (int i = 0; i < n; ++i) {
      CRecord r;
      r.count = 10;
      StoreResult(r, 1000.0 + 100 * i, 0, global.stage.FileName(), global.rule);
    }
  }
};

TEST_F(TitleTest, WithoutResultsOnlyTheInvitationScrolls) {
  OpenWords("abcde\n");
  ASSERT_NE(Title(), nullptr);
  ASSERT_EQ(Title()->Scroll().Lines().size(), 1u);
  // With no stored runs the rank count is zero, so no header or ranks follow and the invitation is
  // the only line.
  EXPECT_EQ(U8(Title()->Scroll().Lines()[0]), "ｽﾍﾟｰｽｷｰで開始");
}

TEST_F(TitleTest, TheHeaderNamesFileRuleAndHowManyRanksFollow) {
  struct Case {
    int stored;
    bool bs;
    const char* header;
    size_t lines;
  } cases[] = {
      {3, false, "{w 50 10} のTOP3", 5},
      {3, true, "{w 50 10 BS} のTOP3", 5},
      {12, false, "{w 50 10} のTOP10", 12},  // ten ranks at most
  };
  // Expected line counts are invitation plus header plus ranks: 3 runs give 1+1+3 = 5, and 12
  // runs, capped at ten ranks, give 12.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    OpenWords("abcde\n", 50, 10, c.bs);
    StoreRuns(c.stored);
    // Reopening the source builds a new title, so its lines read the runs just stored.
    main.OpenSource(SJ("問題\\w.mon"), 0);
    const strs& lines = Title()->Scroll().Lines();
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(U8(lines[1]), c.header);
    TRanking ranking;
    LoadRanking(ranking, global.stage.FileName(), global.rule);
    EXPECT_EQ(U8(lines[2]), "[1位] " + U8(FormatDisplayLine(ranking[0])));
    // Deleting the store keeps one case's runs out of the next case's ranking.
    RemoveFile(RecordStorePath());
  }
}

TEST_F(TitleTest, ABrokenStoreIsShownFirst) {
  OpenWords("abcde\n", 50, 10);
  StoreRuns(2);
  std::string store = folder.Get(RecordStorePath());
  size_t eq = store.find('=');
  ASSERT_NE(eq, std::string::npos);
  // Changing the digit after the first '=' makes LoadRanking report a data error, whose line then
  // comes before the invitation.
  store[eq + 1] = store[eq + 1] == '0' ? '1' : '0';  // one value no longer passes its check
  folder.Put(RecordStorePath(), store);
  main.OpenSource(SJ("問題\\w.mon"), 0);
  EXPECT_EQ(Title()->Scroll().Lines()[0], " (Data Error) ");
}

TEST_F(TitleTest, SpaceStartsARunUnlessTheSourceIsEmpty) {
  test::MessageRecorder messages;
  folder.Put(SJ("問題\\empty.mon"), "");
  global.Refresh();
  main.OpenSource(SJ("問題\\empty.mon"), 0);  // cannot open: the empty default list stays
  // The name is set by hand because opening failed; the message then names the empty file.
  global.stage.SetFileName(SJ("問題\\empty.mon"));
  Key(kVkSpace, true);
  EXPECT_NE(Title(), nullptr);
  ASSERT_EQ(messages.shown.size(), 1u);
  // The text is the file's record section followed by the fixed sentence; here the section reads
  // as the file's path.
  EXPECT_EQ(U8(messages.shown[0].text), "問題\\empty.mon\nは空っぽです。\n他の問題を選んでください。");
  EXPECT_EQ(U8(messages.shown[0].caption), "メッセージ");

  OpenWords("abcde\n");
  Key(kVkReturn, true);
  // With words loaded the same kind of key press switches to the run state.
  EXPECT_EQ(main.GetFlags(), SF_IN_RUN);
  EXPECT_EQ(lastFlags & SF_REPAINT, SF_REPAINT);  // the switch repaints
}

TEST_F(TitleTest, AnyOtherKeyPressSkipsTwoCellsAndReleasesDoNot) {
  OpenWords("abcde\n");
  // One frame first so the scroll has a drawn position to compare against.
  Frames(1);
  const int x = Title()->Scroll().X();
  const int cell = global.Cell().width();
  Key('A', true);
  // A press moves the scroll two cells left; the release that follows leaves it there.
  EXPECT_EQ(Title()->Scroll().X(), x - 2 * cell);
  Key('A', false);
  EXPECT_EQ(Title()->Scroll().X(), x - 2 * cell);
}

TEST_F(TitleTest, DrawsEveryThirtyMilliseconds) {
  OpenWords("abcde\n");
  // 29 ms is one short of kScrollInterval, so nothing draws; one more millisecond draws, and a
  // third call at once does not, while frameCount counts all three calls.
  clock.Advance(29);
  EXPECT_EQ(main.OnFrame(), 0);
  clock.Advance(1);
  EXPECT_EQ(main.OnFrame(), SF_REPAINT);
  EXPECT_EQ(main.OnFrame(), 0);
  EXPECT_EQ(main.State()->frameCount, 3u);
}

TEST_F(TitleTest, SaysWhenItDrawsNext) {
  OpenWords("abcde\n");
  // lastDraw_ is set on construction, so the full 30 remains; after 12 ms it is 18, after 37 it is
  // 0 rather than wrapping, and drawing restarts the wait at 30.
  EXPECT_EQ(main.MsUntilFrame(), 30u);
  clock.Advance(12);
  EXPECT_EQ(main.MsUntilFrame(), 18u);
  clock.Advance(25);  // late
  EXPECT_EQ(main.MsUntilFrame(), 0u);
  EXPECT_EQ(main.OnFrame(), SF_REPAINT);
  EXPECT_EQ(main.MsUntilFrame(), 30u);
}

TEST_F(TitleTest, SameRuleKeepsTheTitleANewRuleRestartsIt) {
  OpenWords("abcde\n");
  Frames(3);
  const uint32_t frames = main.State()->frameCount;
  main.SetRule(global.rule);
  EXPECT_EQ(main.State()->frameCount, frames);  // the same title, still scrolling
  // A different rule replaces the title with a new state whose frame count starts at zero.
  main.SetRule(TRule{100, 10, false});
  EXPECT_EQ(main.State()->frameCount, 0u);
}

TEST_F(TitleTest, TheResultStaysForMoreThanThirtyDrawings) {
  OpenWords("abcde\n", 5);
  StartRun();
  TypeText("abcde");
  auto* result = dynamic_cast<CsResult*>(main.State());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Scroll().Lines(), ResultLines());
  // Thirty drawings only equal kResultMinDraws, so Space is refused; one more frame makes 31 and
  // the next Space returns to the title.
  Frames(30);
  Key(kVkSpace, true);
  Key(kVkSpace, false);
  ASSERT_EQ(main.State(), result);  // 30 drawings are not enough
  Frames(1);
  Key(kVkSpace, true);
  EXPECT_NE(Title(), nullptr);
}

TEST_F(TitleTest, DisplayChangesResizeAndRedrawOnlyWhenSomethingChanged) {
  OpenWords("abcde\n");
  struct Case {
    int asked, stored;
  } widths[] = {{0, 4}, {4, 4}, {20, 20}, {99, 99}, {150, 99}};
  for (const auto& w : widths) {
    // Asked widths are kept within 4 to 99 cells, and the bitmap is that many cells wide and two
    // cells plus 8 pixels high.
    main.SetDispWidth(w.asked);
    EXPECT_EQ(main.GetDispWidth(), w.stored) << w.asked;
    EXPECT_EQ(main.Bitmap().width(), w.stored * global.Cell().width()) << w.asked;
    EXPECT_EQ(main.Bitmap().height(), 2 * global.Cell().height() + 8);
  }
  main.SetColors(0xFFFFFF, 0x808080, 0x000000);
  global.bitmap.setPixel(0, 0, 0xFF123456);
  main.SetColors(0xFFFFFF, 0x808080, 0x000000);  // nothing changed: not cleared
  EXPECT_EQ(global.bitmap.pixel(0, 0), 0xFF123456u);
  // A changed background clears the bitmap; 0x0000FF reads back as pixel 0xFFFF0000, red at full
  // alpha.
  main.SetColors(0xFFFFFF, 0x808080, 0x0000FF);
  EXPECT_EQ(global.bitmap.pixel(0, 0), 0xFFFF0000u);  // cleared to the new red background
}

}  // namespace
}  // namespace uchiko
