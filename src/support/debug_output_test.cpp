/*
 * Tests the diagnostic targets through Pieces, a target that records each Write call. The tests
 * check line buffering, indentation, the enabled stack, typed output and fan-out. They also check
 * the memo's CR LF conversion and its one-time warning, the debugger's terminal form with a sink
 * bound and unbound, and the log file's date lines. Each test that binds a debugger sink restores
 * the previous one before it ends.
 */
#include "support/debug_output.h"

#include <gtest/gtest.h>

#include "helpers/message_recorder.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"

namespace uchiko {
namespace {

// Records every piece handed to Write, so line boundaries are visible.
class Pieces : public Czprintf {
public:
  std::vector<str> got;

protected:
  void Write(const str& text) override { got.push_back(text); }
};

TEST(DebugOutput, PassesTextOnLineByLine) {
  Pieces p;
  p.Print("ab");
  EXPECT_TRUE(p.got.empty());
  p.Print("c\n");
  EXPECT_EQ(p.got, std::vector<str>{"abc\n"});

  p.got.clear();
  // One format that produces two line feeds gives two Write calls and leaves "tail" waiting in
  // pending_.
  p.Print("%d\n%s\ntail", 1, "two");
  EXPECT_EQ(p.got, (std::vector<str>{"1\n", "two\n"}));
  EXPECT_EQ(p.Pending(), "tail");

  p.got.clear();
  p.Print("never ended");
  // None of these three calls ends a line, so nothing reaches Write.
  p.Print(nullptr);
  const char* empty = "";
  p.Print(empty, 0);
  EXPECT_TRUE(p.got.empty());
}

TEST(DebugOutput, IndentImmediateAndEnabled) {
  Pieces p;
  p.indent = 2;
  p.Print("x\n");
  // Indentation is indentUnit repeated indent times; with the default tab, indent 2 gives two
  // tabs.
  EXPECT_EQ(p.got.back(), "\t\tx\n");

  p.immediate = true;
  p.Print("no line feed");  // at once and without indentation
  EXPECT_EQ(p.got.back(), "no line feed");

  p.immediate = false;
  p.indent = 0;
  p.got.clear();
  p.PushEnabled(false);
  p.Print("hidden\n");
  EXPECT_TRUE(p.got.empty());
  p.PopEnabled();
  // PopEnabled never removes the last entry, so a second pop leaves the initial true in place.
  p.PopEnabled();  // the bottom of the stack stays
  EXPECT_TRUE(p.Enabled());
  p.Print("shown\n");
  EXPECT_EQ(p.got, std::vector<str>{"shown\n"});
}

TEST(DebugOutput, TypedOutputUsesTheConverter) {
  Cstrprintf s;
  s.Put(0.5).Text(" ").Put(true).Text(" ").Put(42u).Text("\n");
  // The expected text is whatever CToStrDefault produces: "0.500000" for 0.5 and "1" for true.
  EXPECT_EQ(s.Buffer(), "0.500000 1 42\n");
}

TEST(DebugOutput, StringFanOutAndNullTargets) {
  Cstrprintf a, b;
  Coprintf both;
  both.Add(&a);
  both.Add(&b);
  both.Print("%s=%d\n", "k", 5);
  EXPECT_EQ(a.Buffer(), "k=5\n");
  EXPECT_EQ(b.Buffer(), "k=5\n");
  // A percent sign in the text is passed on, not formatted again.
  both.Print("100%%\n");
  EXPECT_EQ(a.Buffer(), "k=5\n100%\n");

  DebugNull().Print("seed %08X\n", 1u);
  // Text returns at once for a discarding target, so pending_ never grows however much is printed.
  EXPECT_EQ(DebugNull().Pending(), "");
}

class MemoRecorder : public CMemoSink {
public:
  void AppendAtEnd(const str& text) override { got += text; }
  str got;
};

TEST(DebugOutput, MemoGetsCrLfAndWarnsOnceWithoutAMemo) {
  std::vector<str> debugger;
  // While Cmprintf has no memo, this sink captures what it sends to the debugger, and the message
  // recorder catches the warning box.
  auto old = Cdprintf::SetSink([&](const str& t) { debugger.push_back(t); });
  test::MessageRecorder messages;

  Cmprintf m;
  m.Print("one\n");
  m.Print("two\n");
  // Two prints produce only one message box, because warned_ stays set after the first.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
  EXPECT_NE(messages.shown[0].text.find('\n'), str::npos);  // two lines
  EXPECT_EQ(debugger, (std::vector<str>{"one\n", "two\n"}));

  MemoRecorder memo;
  m.SetMemo(&memo);
  m.immediate = true;
  // Immediate mode hands the whole text to Write in one piece, so the memo receives a single
  // string in which each bare LF has become CR LF.
  m.Print("a\nb\r\nc\n");
  EXPECT_EQ(memo.got, "a\r\nb\r\nc\r\n");
  Cdprintf::SetSink(old);
}

TEST(DebugOutput, DebuggerTextReadsOnATerminal) {
  struct Case {
    const char* utf8;  // the note, made Shift_JIS before it is written
    const char* shown;
  };
  const Case cases[] = {
      {"mox: no MoxMain in \\tmp\\問題\\入口なし.mox\n", "mox: no MoxMain in /tmp/問題/入口なし.mox\n"},
      // Trail byte 0x5C (表, ソ) is part of the character, not a separator.
      {"表\\ソ.txt", "表/ソ.txt"},
      {"\\\\", "//"},
      {"plain\n", "plain\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const str note = test::SJ(c.utf8);
    const std::string shown = test::AsShownHere(c.shown);
    EXPECT_EQ(Cdprintf::ForTerminal(note), shown) << c.utf8;

    // Unbound, the debugger writes to standard error as a terminal reads it...
    Cdprintf::Sink old = Cdprintf::SetSink(nullptr);
    ::testing::internal::CaptureStderr();
    // With no sink bound, Output writes ForTerminal's form to standard error, where CaptureStderr
    // collects it.
    Cdprintf::Output(note);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), shown) << c.utf8;

    // ...while a bound sink gets the program's own text.
    str bound;
    Cdprintf::SetSink([&bound](const str& t) { bound += t; });
    Cdprintf::Output(note);
    EXPECT_EQ(bound, note) << c.utf8;
    Cdprintf::SetSink(old);
  }
}

TEST(DebugOutput, LogFileStartsWithADateLineAndAppends) {
  test::TempProgramFolder folder;
  std::string path = folder.native() + "/x_dbg.log";
  {
    Clprintf log;
    ASSERT_TRUE(log.Open(path));
    log.Print("first\n");
  }
  {
    // A second Clprintf on the same path appends to the file, so the file holds two date lines,
    // each followed by the text written after it.
    Clprintf log;
    ASSERT_TRUE(log.Open(path));
    log.Print("second\n");
  }
  std::string text = folder.Get("x_dbg.log");
  strs lines;
  SplitLines(lines, text);
  // The four lines are date, "first", date, "second"; each date line starts with the "." that Open
  // writes.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0][0], '.');
  EXPECT_EQ(lines[1], "first");
  EXPECT_EQ(lines[2][0], '.');
  EXPECT_EQ(lines[3], "second");

  Clprintf bad;
  // Open fails when the directory does not exist, and IsOpen stays false afterwards.
  EXPECT_FALSE(bad.Open(folder.native() + "/no/such/dir/x.log"));
  EXPECT_FALSE(bad.IsOpen());
  EXPECT_NE(Clprintf::DefaultPath().find("_dbg.log"), std::string::npos);
}

}  // namespace
}  // namespace uchiko
