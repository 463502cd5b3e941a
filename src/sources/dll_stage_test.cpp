#include "sources/dll_stage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/message_recorder.h"
#include "helpers/test_util.h"
#include "platform/dynamic_library.h"
#include "platform/native_fs_path.h"
#include "sources/stage_test_support.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

namespace fs = std::filesystem;
using test::SJ;
using test::U8;

std::string NativePlugin(const std::string& name) {
  return std::string(UCHIKO_TEST_PLUGIN_DIR) + "/" + name;
}

// The program path of a test plug-in ("\" separators, absolute).
str PluginPath(const std::string& name) {
  str path = Utf8ToSjis(NativePlugin(name));
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A second handle on a test plug-in: the same loaded image, so the same call log.
class PluginLog {
public:
  explicit PluginLog(const std::string& name) {
    EXPECT_TRUE(lib_.OpenNative(NativePlugin(name))) << lib_.LastError();
  }
  void Reset() { lib_.Find<void (*)()>("TestReset")(); }
  std::vector<int32_t> Sizes() {
    std::vector<int32_t> sizes;
    const int32_t calls = lib_.Find<int32_t (*)()>("TestCalls")();
    for (int32_t i = 0; i < calls; ++i) sizes.push_back(lib_.Find<int32_t (*)(int32_t)>("TestSize")(i));
    return sizes;
  }
  // Calls whose buffer was not zero from buffer[0] to buffer[size + 1024] on entry.
  int32_t DirtyCalls() { return lib_.Find<int32_t (*)()>("TestDirtyCalls")(); }

private:
  CDynamicLibrary lib_;
};

// list, then n times value.
template <typename T>
std::vector<T> Then(std::vector<T> list, int n, T value) {
  list.insert(list.end(), n, value);
  return list;
}

std::vector<size_t> PieceChars(const strs& pieces) {
  std::vector<size_t> counts;
  for (const str& p : pieces) counts.push_back(CharCount(p));
  return counts;
}

TEST(CDllStage, CallsThePluginUntilTheBudgetIsSpent) {
  struct Case {
    const char* plugin;
    unsigned length;
    std::vector<int32_t> sizes;      // what each call was given
    std::vector<size_t> pieceChars;  // what each call yielded
    bool result;
    bool warning;
  };
  constexpr int kEmpty = CDllStage::kMaxEmptyCalls;
  const Case cases[] = {
      // One-byte text up to the size: one call, twice the length.
      {"fill.mox", 50, {100}, {100}, true, false},
      {"fill.mox", 1, {2}, {2}, true, false},
      // Length 0 still calls once, with size 0.
      {"fill.mox", 0, {0}, {0}, true, false},
      // One byte into the guard zone: warned, and the text is cut at the size.
      {"overflow.mox", 50, {100}, {100}, true, true},
      // Double-byte text halves the budget each call; at one byte a one-byte character ends it.
      {"kana.mox", 50, {100, 50, 25, 13, 7, 4, 2, 1}, {50, 25, 12, 6, 3, 2, 1, 1}, true, false},
      // Overflowing on every call of many: one warning, after the calls.
      {"kana_overflow.mox", 50, {100, 50, 25, 13, 7, 4, 2, 1}, {50, 25, 12, 6, 3, 2, 1, 1}, true,
       true},
      // Double-byte text only: nothing fits one byte, so the calls that yield nothing end it.
      {"kana_only.mox", 50, Then<int32_t>({100, 50, 25, 13, 7, 4, 2}, kEmpty, 1),
       Then<size_t>({50, 25, 12, 6, 3, 2, 1}, kEmpty, 0), true, false},
      // Nothing at all: a bounded number of calls, and a failure.
      {"silent.mox", 50, Then<int32_t>({}, kEmpty, 100), Then<size_t>({}, kEmpty, 0), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " length " + std::to_string(c.length));
    test::MessageRecorder messages;
    CDllStage stage;
    ASSERT_TRUE(stage.Load(strs{PluginPath(c.plugin)}, 0));
    ASSERT_FALSE(stage.IsEmpty());
    PluginLog log(c.plugin);
    log.Reset();
    strs out;
    EXPECT_EQ(stage.Generate(out, c.length), c.result);
    EXPECT_EQ(log.Sizes(), c.sizes);
    EXPECT_EQ(PieceChars(out), c.pieceChars);
    EXPECT_EQ(log.DirtyCalls(), 0) << "buffer not zero-filled or too short";
    if (c.warning) {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(U8(messages.shown[0].text),
                "問題文の生成でバッファオーバーフローしています。\nこのmoxファイルは危険です。\n");
      EXPECT_EQ(U8(messages.shown[0].caption), "警告");
      EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    } else {
      EXPECT_TRUE(messages.shown.empty());
    }
  }
}

TEST(CDllStage, OverflowIsWarnedOncePerGeneration) {
  test::MessageRecorder messages;
  CDllStage stage;
  ASSERT_TRUE(stage.Load(strs{PluginPath("overflow.mox")}, 0));
  for (int i = 1; i <= 2; ++i) {
    strs out;
    EXPECT_TRUE(stage.Generate(out, 10));
    EXPECT_EQ(messages.shown.size(), size_t(i));
    // The byte in the guard zone is not part of the text.
    EXPECT_EQ(out, strs{"abcdefghijklmnopqrst"});
  }
}

TEST(CDllStage, LibrariesThatCannotBeUsedLeaveTheSourceEmpty) {
  test::TempProgramFolder folder;
  folder.Put("text.mox", "\t<TYPE GENERATE>\r\nx\r\n");
  for (str path : {PluginPath("no_entry.mox"), PluginPath("missing.mox"), str("text.mox")}) {
    CDllStage stage;
    EXPECT_FALSE(stage.Load(strs{path}, 0)) << U8(path);
    EXPECT_TRUE(stage.IsEmpty());
    strs out;
    EXPECT_FALSE(stage.Generate(out, 10));
    EXPECT_TRUE(out.empty());
  }
  // A failed load also lets go of the library loaded before.
  CDllStage stage;
  ASSERT_TRUE(stage.Load(strs{PluginPath("fill.mox")}, 0));
  EXPECT_FALSE(stage.Load(strs{PluginPath("no_entry.mox")}, 0));
  EXPECT_TRUE(stage.IsEmpty());
}

TEST(CDllStage, SaysWhyItFailed) {
  CDllStage stage;
  strs out;
  EXPECT_FALSE(stage.Generate(out, 10));
  EXPECT_EQ(U8(stage.FailureReason()), "moxファイルが読み込まれていません");

  struct Case {
    str path;
    const char* reason;
  };
  const Case cases[] = {
      {PluginPath("missing.mox"), "moxファイルをライブラリとして読み込めません"},
      {PluginPath("no_entry.mox"), "moxファイルに入口関数MoxMainがありません"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(stage.Load(strs{c.path}, 0));
    // The load's reason, not a later one, is what a generation reports.
    EXPECT_FALSE(stage.Generate(out, 10));
    EXPECT_EQ(U8(stage.FailureReason()), c.reason) << U8(c.path);
  }

  // A load that works forgets the last reason.
  ASSERT_TRUE(stage.Load(strs{PluginPath("silent.mox")}, 0));
  EXPECT_EQ(stage.FailureReason(), "");
  EXPECT_FALSE(stage.Generate(out, 7));
  EXPECT_EQ(U8(stage.FailureReason()), "MoxMainが文字を返しません（7字のうち0字）");
  // So does a generation that works (length 0 asks for nothing).
  EXPECT_TRUE(stage.Generate(out, 0));
  EXPECT_EQ(stage.FailureReason(), "");
}

class DllStageOpen : public testing::Test {
protected:
  void SetUp() override {
    test::SeedSources(3);
    for (const char* name : {"silent.mox", "no_entry.mox", "fill.mox"})
      fs::copy_file(FsPath(NativePlugin(name)), FsPath(folder.native() + "/" + name));
    folder.Put("g.mon", test::SjFile({"\t<TYPE GENERATE>", "x"}));
  }
  test::TempProgramFolder folder;
  test::MessageRecorder messages;
};

TEST_F(DllStageOpen, OpensPluginsThroughTheFacade) {
  CStage stage;
  ASSERT_TRUE(stage.Open("fill.mox", 0));
  EXPECT_EQ(stage.SourceClass(), TStageClass::Dll);
  strs out;
  EXPECT_TRUE(stage.Generate(out, 3));
  EXPECT_EQ(out, strs{"abcdef"});

  // A library without the entry is accepted as an empty source, which the title refuses.
  ASSERT_TRUE(stage.Open("no_entry.mox", 0));
  EXPECT_TRUE(stage.IsEmpty());
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DllStageOpen, ReplacingTheSourceUnloadsTheLibrary) {
  // Counts the calls of the loaded image; a fresh load starts from 0.
  auto callsSoFar = [&] {
    CDynamicLibrary probe;
    EXPECT_TRUE(probe.Open("silent.mox"));
    return probe.Find<int32_t (*)()>("TestCalls")();
  };
  CStage stage;
  ASSERT_TRUE(stage.Open("silent.mox", 0));
  strs out;
  stage.Generate(out, 5);
  ASSERT_GT(callsSoFar(), 0);
  ASSERT_TRUE(stage.Open("g.mon", 0));
  EXPECT_EQ(callsSoFar(), 0);
}

// The sample plug-in shipped in the program folder.
TEST(DigitsPlugin, MakesGroupsOfDigitsThatFillTheBudget) {
  CDllStage stage;
  str path = Utf8ToSjis(std::string(UCHIKO_PROGRAM_DIR) + "/問題/n_数字.mox");
  for (char& c : path)
    if (c == '/') c = '\\';
  ASSERT_TRUE(stage.Load(strs{path}, 0));
  for (unsigned length : {1u, 2u, 3u, 7u, 50u, 42195u}) {
    strs out;
    ASSERT_TRUE(stage.Generate(out, length));
    // One-byte text fills the whole budget in one call.
    ASSERT_EQ(out.size(), 1u) << length;
    const str& text = out[0];
    EXPECT_EQ(text.size(), 2 * length);
    EXPECT_NE(text[0], ' ');
    size_t group = 0;
    std::string seen;
    for (char c : text) {
      if (c == ' ') {
        EXPECT_GE(group, 1u) << "two blanks in a row: " << text;
        group = 0;
        continue;
      }
      ASSERT_TRUE(c >= '0' && c <= '9') << text;
      ++group;
      EXPECT_LE(group, 5u) << text;
      if (seen.find(c) == std::string::npos) seen += c;
    }
    if (length == 42195) {
      EXPECT_EQ(seen.size(), 10u) << "every digit appears";
    }
  }
}

}  // namespace
}  // namespace uchiko
