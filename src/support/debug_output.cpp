/*
 * Implements the printf-style front end declared in debug_output.h. Czprintf formats the text,
 * holds any unfinished line in pending_, and hands each finished line, indented, to the target's
 * Write. The concrete targets here send that text to the debugger sink or standard error, to the
 * memo control, or to a log file. The three global targets are function-local statics, built on
 * first use and shared by every caller.
 */
#include "support/debug_output.h"

#include <algorithm>
#include <ctime>

#include "platform/file_system.h"
#include "platform/system_info.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {

Czprintf& Czprintf::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrint(format, args);
  va_end(args);
  return *this;
}

Czprintf& Czprintf::VPrint(const char* format, va_list args) {
  // Discards is checked before VFormat runs, so the null target never formats and its arguments
  // cost nothing beyond the call.
  if (Discards()) return *this;
  return Text(VFormat(format, args));
}

Czprintf& Czprintf::Text(const str& text) {
  if (Discards()) return *this;
  // Immediate mode bypasses pending_ and indentation, so text already waiting in pending_ stays
  // there until a later non-immediate call completes its line.
  if (immediate) {
    if (Enabled() && !text.empty()) Write(text);
    return *this;
  }
  pending_ += text;
  // Each complete line is delivered with its line feed. For example, pending "a\nb\nc" delivers
  // "a\n" and "b\n", and erasing up to from=4 leaves "c".
  size_t from = 0;
  for (;;) {
    size_t lf = pending_.find('\n', from);
    if (lf == str::npos) break;
    Deliver(pending_.substr(from, lf + 1 - from));
    from = lf + 1;
  }
  pending_.erase(0, from);
  return *this;
}

void Czprintf::Deliver(const str& line) {
  // Enabled is read when a line is finished, not when its text arrived, so the state of the stack
  // at the line feed decides whether the line is delivered.
  if (!Enabled()) return;
  if (indent <= 0) {
    Write(line);
    return;
  }
  str out;
  for (int i = 0; i < indent; ++i) out += indentUnit;
  out += line;
  Write(out);
}

// ---------------------------------------------------------------- debugger

namespace {
// The static sits inside a function, so it is built on first use and cannot be reached before it
// is initialised, even by another static's constructor.
Cdprintf::Sink& DebuggerSink() {
  static Cdprintf::Sink sink;
  return sink;
}
}  // namespace

Cdprintf::Sink Cdprintf::SetSink(Sink sink) {
  // The old sink is moved out before the new one is assigned, so a caller can restore the previous
  // sink by passing back the returned value.
  Sink old = std::move(DebuggerSink());
  DebuggerSink() = std::move(sink);
  return old;
}

void Cdprintf::Output(const str& text) {
  if (DebuggerSink()) {
    DebuggerSink()(text);
  } else {
    const std::string shown = ForTerminal(text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
  }
}

std::string Cdprintf::ForTerminal(const str& text) {
  // Converted first: a Shift_JIS trail byte can be 0x5C, UTF-8 never has it inside a character.
  std::string shown = SjisToUtf8(text);
#ifndef _WIN32
  // Notes are free text, but a "\" in them is nearly always a program path's separator, so the
  // path is shown as this platform writes it.
  std::replace(shown.begin(), shown.end(), '\\', '/');
#endif
  return shown;
}

// ---------------------------------------------------------------- memo

void Cmprintf::Write(const str& text) {
  // With no memo set, the text goes to the debugger output instead. The warning box is shown only
  // once, until ResetWarning clears warned_.
  if (!memo_) {
    if (!warned_) {
      warned_ = true;
      ShowMessage(Utf8ToSjis("メモ出力が呼ばれましたが、\nメモコントロールが設定されていません。"),
                  Utf8ToSjis("警告"), MsgIcon::Warning);
    }
    Cdprintf::Output(text);
    return;
  }
  // The memo control wants CR LF line breaks.
  str out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a bare LF gets a CR, so "b\r\n" passes unchanged. An LF at the start of a piece always
    // counts as bare, because the previous piece is not seen.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  memo_->AppendAtEnd(out);
}

// ---------------------------------------------------------------- log file

std::string Clprintf::DefaultPath() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  size_t dot = exe.rfind('.');
  // A dot counts only after the last slash. So "/opt/a.b/prog" keeps its name whole, while
  // "/bin/prog.exe" becomes "/bin/prog_dbg.log".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) exe.resize(dot);
  return exe + "_dbg.log";
}

bool Clprintf::Open(const std::string& nativePath) {
  Close();
  std::string path = nativePath.empty() ? DefaultPath() : nativePath;
  // Mode "ab" appends, so each Open adds a new date line after whatever earlier runs wrote.
  file_ = OpenNativeFile(path, "ab");
  if (!file_) return false;
  std::time_t now = std::time(nullptr);
  char when[64];
  std::tm local{};
  LocalCalendarTime(now, local);
  std::strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", &local);
  std::fprintf(file_, ".%s\n", when);
  std::fflush(file_);
  return true;
}

void Clprintf::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void Clprintf::Write(const str& text) {
  // A target that was never opened explicitly opens DefaultPath on its first write. Flushing after
  // every write leaves the file complete up to the last piece written.
  if (!file_ && !Open()) return;  // a later write tries again
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

// ---------------------------------------------------------------- globals

Cnullprintf& DebugNull() {
  static Cnullprintf target;
  return target;
}

Cdprintf& DebugDebugger() {
  static Cdprintf target;
  return target;
}

Cmprintf& DebugMemo() {
  static Cmprintf target;
  return target;
}

}  // namespace uchiko
