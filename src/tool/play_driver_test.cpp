// Whole practice cycles through the host, for every shipped problem file: typed to the end,
// stopped by a miss, aborted with Esc. Afterwards the record store, the weak-word lists and
// the statistics must load cleanly and hold what the runs reported.
#include "tool/play_driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/message_recorder.h"
#include "input/auto_typist.h"
#include "input/roma.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "records/record_store.h"
#include "sources/stage.h"
#include "tool/tool_test_util.h"
#include "weakness/statis.h"
#include "weakness/weak_words.h"

namespace uchiko::tool {
namespace {

using test::SJ;
using test::U8;

namespace fs = std::filesystem;

// The shipped program folder's data, copied so that runs write into a folder of their own.
class ShippedCopy : public ::testing::Test {
protected:
  // Only these two folders are copied. Every other file the runs read or write starts out absent,
  // so the existence of the statistics and weak-list files at the end shows what the runs
  // themselves wrote.
  void SetUp() override {
    for (const char* sub : {"問題", "ローマ字"})
      fs::copy(fs::path(UCHIKO_PROGRAM_DIR) / sub, fs::path(folder.native()) / sub,
               fs::copy_options::recursive);
  }
  test::TempProgramFolder folder;
  // The last check of the first test needs this to be empty, so any message the program showed
  // during the runs fails it.
  test::MessageRecorder messages;
};

// Lists the problem folder and keeps each file ending in .mon or .mox, skipping subfolders. The
// paths are joined with the folder name and come out in ListDirectory's order.
std::vector<str> ShippedProblemFiles() {
  std::vector<str> out;
  for (const DirEntry& e : ListDirectory(SJ("問題")))
    if (!e.directory && (Extension(e.name) == ".mon" || Extension(e.name) == ".mox"))
      out.push_back(JoinPath(SJ("問題"), e.name));
  return out;
}

// The words of a "苦手: " result line.
std::vector<str> WeakWordsOf(const strs& lines) {
  // Shift_JIS, because result lines are Shift_JIS text.
  static const str head = SJ("苦手: ");
  std::vector<str> words;
  for (const str& line : lines) {
    // A prefix test; a line shorter than the head compares unequal and is skipped.
    if (line.compare(0, head.size(), head) != 0) continue;
    strs w;
    Split(w, line.substr(head.size()), " ", true);
    for (const str& s : w) words.push_back(s);
  }
  return words;
}

// A list that cannot be opened counts as not holding the word; otherwise each word text is
// compared byte for byte.
bool ListHolds(const str& path, const str& word) {
  CStage list;
  if (!list.Open(path, 0)) return false;
  for (int i = 0; i < list.Source().Count(); ++i)
    if (list.Source().WordText(i) == word) return true;
  return false;
}

// Each problem file runs once per input method and per ending, each time as one seeded,
// automatically typed run, so the text is the same on every run.
TEST_F(ShippedCopy, EveryProblemFileRunsToEachEnd) {
  std::vector<str> files = ShippedProblemFiles();
  // At least seven problem files ship.
  ASSERT_GE(files.size(), 7u);
  struct End {
    const char* name;
    TRule rule;
    std::set<uint32_t> missAt;
    uint32_t abortAt;
    TRunEnd expected;
  } ends[] = {
      {"finished", {50, 100, false}, {4, 20}, UINT32_MAX, TRunEnd::Finished},
      {"finished, Backspace", {50, 100, true}, {7}, UINT32_MAX, TRunEnd::Finished},
      {"game over", {50, 0, false}, {12}, UINT32_MAX, TRunEnd::GameOver},
      {"aborted", {50, 100, false}, {}, 10, TRunEnd::Aborted},
  };
  int japaneseFiles = 0;
  for (const str& file : files) {
    for (const char* method : {"ローマ字\\msime.rom", "ローマ字\\kana_jis.def"}) {
      for (const End& end : ends) {
        TPlayOptions o;
        o.problem = file;
        o.method = SJ(method);
        o.rule = end.rule;
        o.seeded = true;
        o.seed = 0x1F;
        o.autoType = true;
        o.missAt = end.missAt;
        o.abortAt = end.abortAt;
        std::vector<TPlayedRun> runs;
        std::string error;
        std::vector<std::string> notes;
        const std::string where = U8(file) + " " + method + " " + end.name;
        ASSERT_TRUE(PlayCycles(o, runs, error, notes)) << where << ": " << error;
        ASSERT_EQ(runs.size(), 1u);
        const TRunReport& r = runs[0].report;
        // A Shift_JIS lead byte as the first byte of the text marks the text as Japanese.
        const bool japanese = IsLeadByte(static_cast<unsigned char>(r.text[0]));
        // kana_jis.def types only Japanese, so for an English text the checks and the remaining
        // endings of that method are skipped after its first run.
        if (std::string(method).find("kana") != std::string::npos && !japanese) break;
        // Only the "finished" ending without Backspace counts, once per method. Each Japanese file
        // therefore adds 2, and at least 3 needs at least two Japanese files.
        if (japanese && end.expected == TRunEnd::Finished && !end.rule.bs) ++japaneseFiles;
        // gtest builds the streamed message only on failure, so notes[0] is read only when notes
        // holds something.
        EXPECT_TRUE(notes.empty()) << where << ": " << notes[0];
        EXPECT_EQ(r.end, end.expected) << where;
        EXPECT_EQ(r.target, 50u) << where;
        switch (end.expected) {
          case TRunEnd::Finished: {
            // Only a lower bound on typed is checked; the store entry checked below must match the
            // same count, time and misses.
            EXPECT_GE(r.typed, 50u) << where;
            EXPECT_EQ(r.misses, end.missAt.size()) << where;
            // The run is in the store as it was reported.
            TRanking ranking;
            const uint32_t flags = LoadRanking(ranking, AbsoluteStagePath(file), end.rule);
            EXPECT_EQ(flags & store_flags::kDataError, 0u) << where;
            bool found = false;
            for (const CRecord& rec : ranking)
              found |= !rec.IsEmpty() && rec.count == r.typed && rec.timeMs == r.timeMs &&
                       rec.misses == static_cast<int32_t>(r.misses);
            EXPECT_TRUE(found) << where;
            break;
          }
          case TRunEnd::GameOver:
            // With 0 misses allowed, the miss at index 12 ends the run: 12 of 50 characters typed
            // is the 24% on the first result line.
            EXPECT_EQ(r.misses, 1u) << where;
            EXPECT_EQ(r.typed, 12u) << where;
            ASSERT_FALSE(runs[0].resultLines.empty()) << where;
            // rfind(x, 0) == 0 tests for a prefix.
            EXPECT_EQ(U8(runs[0].resultLines[0]).rfind("** GAME OVER **    24%まで到達  ", 0), 0u)
                << where;
            break;
          default:
            // Esc before character index 10 leaves exactly 10 typed, and an aborted run shows no
            // result screen.
            EXPECT_EQ(r.typed, 10u) << where;
            EXPECT_TRUE(runs[0].resultLines.empty()) << where;
            break;
        }
        // Every word reported weak is in its language's list.
        for (const str& word : WeakWordsOf(runs[0].resultLines)) {
          const bool jp = IsLeadByte(static_cast<unsigned char>(word[0]));
          EXPECT_TRUE(ListHolds(jp ? WeakListJapanesePath() : WeakListEnglishPath(), word))
              << where << ": " << U8(word);
        }
      }
    }
  }
  EXPECT_GE(japaneseFiles, 3);
  // Both statistics files, when written, read back.
  for (const str& path : {StatisEnglishPath(), StatisJapanesePath()}) {
    if (!FileExists(path)) continue;
    CStatis s;
    EXPECT_TRUE(s.Load(path)) << U8(path);
    EXPECT_GE(s.UpCount(), 1u) << U8(path);
  }
  EXPECT_TRUE(FileExists(StatisJapanesePath()));
  EXPECT_TRUE(FileExists(WeakListJapanesePath()));
  EXPECT_TRUE(FileExists(WeakListEnglishPath()));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShippedCopy, AutomaticTypingFindsEachMethodsStrokes) {
  struct Case {
    const char* method;
    const char* text;
    std::vector<std::string> strokes;  // empty: no key types it
  } cases[] = {
      {"ローマ字\\msime.rom", "きっぷ", {"k", "i"}},
      {"ローマ字\\msime.rom", "っぷ", {"l", "t", "s", "u"}},  // first in byte order
      {"ローマ字\\msime.rom", "んか", {"n", "'"}},
      {"ローマ字\\kana_jis.def", "が", {"T", "ATMARK"}},
      {"ローマ字\\kana_jis.def", "っ", {"SHIFT+Z"}},
      {"ローマ字\\nicola.def", "お", {"HENKAN+J"}},  // no idle thumb presses first
      {"ローマ字\\nicola.def", "漢", {}},            // ends, and says so by finding nothing
      {"ローマ字\\msime.rom", "漢", {}},
  };
  for (const Case& c : cases) {
    CRoma roma;
    ASSERT_TRUE(roma.LoadFile(SJ(c.method))) << c.method;
    // Reset comes before the typist is built on the loaded method.
    roma.Reset();
    const CAutoTypist typist(roma);
    std::vector<std::string> labels;
    // Labels are turned into UTF-8 so that they compare with the literals in the cases.
    for (const TStroke* s : typist.Next(roma, SJ(c.text), false)) labels.push_back(U8(s->label));
    EXPECT_EQ(labels, c.strokes) << c.method << " " << c.text;
  }
}

TEST_F(ShippedCopy, PlayPrintsOneBlockPerRun) {
  test::ToolResult r = test::RunTool(
      {"play", "問題/e_English.mon", "--auto", "--seed", "1f", "--runs", "2", "--ms-per-key", "100"},
      folder.native());
  ASSERT_EQ(r.rc, 0) << r.err;
  // Two runs of 50 characters, a key each, 100 ms apart: 5 seconds each.
  size_t first = r.out.find("run: finished, typed 50 of 50, misses 0, time 5000 ms\nstore: 0xC0000000\n"
                            "result: !!最高記録!!  今日の最高記録!  5.00秒");
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("run: finished, typed 50 of 50, misses 0, time 5000 ms\nstore: 0x80000001\n"
                       "result: [2位]  5.00秒", first + 1),
            std::string::npos)
      << r.out;
  // Each output begins with its "text: " line, which the two seeded calls below compare.
  EXPECT_EQ(r.out.rfind("text: ", 0), 0u);
  // The same seed gives the same text again.
  test::ToolResult again = test::RunTool(
      {"play", "問題/e_English.mon", "--auto", "--seed", "1f"}, folder.native());
  EXPECT_EQ(again.out.substr(0, again.out.find('\n')), r.out.substr(0, r.out.find('\n')));
}

TEST_F(ShippedCopy, ReplayedKeysThatRunOutEndWithEsc) {
  test::ToolResult r =
      test::RunTool({"play", "問題/j_日本語.mon", "--seed", "2", "--keys", "zasshi"}, folder.native());
  ASSERT_EQ(r.rc, 0) << r.err;
  // Six keys 150 ms apart, then Esc one interval later.
  EXPECT_NE(r.out.find("run: aborted, typed 3 of 50, misses 0, time 1050 ms\n"), std::string::npos)
      << r.out;
  // An aborted run stores nothing, so no "store:" line appears.
  EXPECT_EQ(r.out.find("store:"), std::string::npos);

  // With --names the keys are key names; +Shift and -Shift press and release Shift. The time is
  // not checked here.
  r = test::RunTool({"play", "問題/j_日本語.mon", "--seed", "2", "--method", "ローマ字/kana_jis.def",
                     "--names", "--keys", "X Atmark +Shift Z -Shift D"},
                    folder.native());
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("run: aborted, typed 3 of 50, misses 0, "), std::string::npos) << r.out;
}

TEST_F(ShippedCopy, PicturesOfEachScreen) {
  const std::string dir = folder.native() + "/png";
  test::ToolResult r = test::RunTool(
      {"play", "問題/e_English.mon", "--auto", "--seed", "1", "--png", dir}, folder.native());
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* name : {"run1-title.png", "run1-game-first-key.png", "run1-game-half.png",
                           "run1-result.png"}) {
    QImage image(QString::fromStdString(dir + "/" + name));
    EXPECT_FALSE(image.isNull()) << name;
    // Text was drawn: some pixels are black on the cream background.
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y)
      for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) == 0xFF000000u;
    EXPECT_TRUE(ink) << name;
  }
}

TEST_F(ShippedCopy, BadCallsSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"play", "問題/none.mon", "--auto"}, "cannot open the problem file"},
      {{"play", "問題/e_English.mon", "--auto", "--method", "none.rom"}, "cannot load the input method"},
      {{"play", "問題/e_English.mon"}, "give either --auto or --keys KEYS"},
      {{"play", "問題/e_English.mon", "--auto", "--rule", "50,100"}, "--rule needs LEN,ERR,BS"},
      {{"play", "問題/e_English.mon", "--auto", "--seed", "xyz"}, "--seed needs a hexadecimal"},
      {{"play", "問題/e_English.mon", "--auto", "--runs", "0"}, "--runs needs a number above 0"},
      {{"play", "問題/e_English.mon", "--auto", "--miss-at", "1,a"}, "--miss-at needs"},
      {{"play", "問題/e_English.mon", "--auto", "--pause-at", "3"}, "--pause-at needs"},
      {{"play", "問題/e_English.mon", "--keys", "a\u00E9"},
       "uchiko-tool play: \u00E9 (U+00E9) in --keys has no Shift_JIS form\n"},
      {{"play", "問題/e_English.mon", "--keys", "A \u00E9", "--names"},
       "uchiko-tool play: \u00E9 (U+00E9) in --keys has no Shift_JIS form\n"},
  };
  for (const Case& c : cases) {
    test::ToolResult r = test::RunTool(c.args, folder.native());
    EXPECT_EQ(r.rc, kExitUnusable) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace uchiko::tool
