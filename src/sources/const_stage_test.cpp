/*
 * Checks that both fixed-text stages keep only their text lines and generate them in file order
 * from the first line on every call, stopping once the length is reached. The tests also cover a
 * file without text, the header info shown under ShowInfo, and the white-space rules of
 * CGplStage::Normalise, case by case.
 */
#include "sources/const_stage.h"

#include <gtest/gtest.h>

#include "helpers/message_recorder.h"
#include "sources/stage_test_support.h"

namespace uchiko {
namespace {

using test::SJ;
using test::SjLines;

TEST(CConstStage, LinesInFileOrderFromTheFirstEveryTime) {
  CConstStage stage;
  // The header, title and blank lines are not word lines, and the expected output shows that the
  // tab and number after the second text are not part of it.
  ASSERT_TRUE(stage.Load(SjLines({"\t<TYPE CONST>", "\t*定数", "あいうえおかきくけこ", "",
                                  "さしすせそたちつてと\t80000001", "なにぬねのはひふへほ"}),
                         0));
  const strs all = SjLines({"あいうえおかきくけこ", "さしすせそたちつてと", "なにぬねのはひふへほ"});
  // Both runs must match, since generation keeps no position between calls.
  for (int run = 0; run < 2; ++run) {
    strs out;
    // After two lines the total is 20, still below 25, so the third line is appended too.
    ASSERT_TRUE(stage.Generate(out, 25));
    EXPECT_EQ(out, all) << "run " << run;
  }
  strs first;
  // The first line alone reaches 10, so the loop stops after it.
  ASSERT_TRUE(stage.Generate(first, 10));
  EXPECT_EQ(first, (SjLines({"あいうえおかきくけこ"})));
}

TEST(CConstStage, ShorterTextThanAskedForIsAllThereIs) {
  CConstStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"\t<TYPE CONST>", "0123456789", "abcdefghij"}), 0));
  strs out;
  EXPECT_TRUE(stage.Generate(out, 50));
  EXPECT_EQ(out, (strs{"0123456789", "abcdefghij"}));
  strs none;
  // Length 0 appends nothing, yet succeeds because lines exist.
  EXPECT_TRUE(stage.Generate(none, 0));
  EXPECT_TRUE(none.empty());
}

TEST(CConstStage, NoLinesNoText) {
  test::MessageRecorder messages;
  CConstStage stage;
  EXPECT_FALSE(stage.Load(SjLines({"\t<TYPE CONST>", "\t*題", "\t-説明"}), ShowInfo));
  EXPECT_TRUE(stage.IsEmpty());
  strs out;
  EXPECT_FALSE(stage.Generate(out, 10));
  // ShowInfo was passed, but the failing Load returns before ShowLoadInfo.
  EXPECT_TRUE(messages.shown.empty());
  // A constant text has no weak words to keep, and saying so is success.
  EXPECT_TRUE(stage.SaveWeak("anything"));
  EXPECT_FALSE(stage.SupportsWeak());
  EXPECT_EQ(stage.Count(), 0);
}

TEST(CConstStage, ShowInfo) {
  test::MessageRecorder messages;
  CConstStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"\t<TYPE CONST>", "\t*題", "\t-説明", "text"}), ShowInfo));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, SJ("題"));
  EXPECT_EQ(messages.shown[0].text, SJ("説明\n"));
}

TEST(CGplStage, NormalisesTheLayout) {
  struct Case {
    const char* line;
    const char* practised;
  };
  const Case cases[] = {
      {"\t\t    GNU GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE "},
      {"   Everyone  is permitted", "Everyone is permitted "},
      {"a \t b", "a b "},
      {"a\t\tb", "a\tb "},
      {"a \f b", "a b "},        // the form feed neither counts nor ends the run
      {"a\fb", "ab "},
      {"\f", ""},
      {"   ", ""},
      {"", ""},
      {"\xE3\x80\x80x", "\xE3\x80\x80x "},  // the ideographic space is no white space here
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGplStage::Normalise(SJ(c.line)), SJ(c.practised)) << c.line;
  // A double-byte text has its run of blanks squeezed to one, like single-byte text.
  EXPECT_EQ(CGplStage::Normalise(SJ("ポ  ポ")), SJ("ポ ポ "));
}

TEST(CGplStage, LoadKeepsNonEmptyLinesWithoutTitleOrDescription) {
  test::MessageRecorder messages;
  CGplStage stage;
  // The "\t-" line is kept as text, because CGplStage does not parse lines for descriptions.
  ASSERT_TRUE(stage.Load(strs{"\t\t    GNU GENERAL PUBLIC LICENSE", "", "\t-not a description",
                              "  Version 2,  June 1991", "\f", "   "},
                         ShowInfo));
  strs out;
  ASSERT_TRUE(stage.Generate(out, 1000));
  EXPECT_EQ(out, (strs{"GNU GENERAL PUBLIC LICENSE ", "-not a description ",
                       "Version 2, June 1991 "}));
  EXPECT_TRUE(messages.shown.empty());
  strs first;
  // The first line's 27 characters already reach 5.
  ASSERT_TRUE(stage.Generate(first, 5));
  EXPECT_EQ(first, (strs{"GNU GENERAL PUBLIC LICENSE "}));

  CGplStage blank;
  // Every line normalises to "", so nothing is kept and Load fails.
  EXPECT_FALSE(blank.Load(strs{"", "  ", "\f"}, 0));
  EXPECT_TRUE(blank.IsEmpty());
}

}  // namespace
}  // namespace uchiko
