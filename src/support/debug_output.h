// Diagnostic output: one printf-style front end, many places for the text to go.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/compiler.h"
#include "support/text.h"
#include "support/to_str.h"

namespace uchiko {

class Czprintf {
public:
  Czprintf() = default;
  virtual ~Czprintf() = default;
  Czprintf(const Czprintf&) = delete;
  Czprintf& operator=(const Czprintf&) = delete;

  // Formats and passes the text on line by line (or at once when immediate is set).
  Czprintf& Print(const char* format, ...) UCHIKO_PRINTF_FORMAT(2, 3);
  Czprintf& VPrint(const char* format, va_list args);
  // Typed output through the target's converter.
  template <typename T>
  Czprintf& Put(T value) {
    return Text(converter.ToStr(value));
  }
  Czprintf& Text(const str& text);

  bool immediate = false;
  int indent = 0;
  str indentUnit = "\t";
  CToStrDefault converter;

  void PushEnabled(bool on) { enabled_.push_back(on); }
  void PopEnabled() {
    if (enabled_.size() > 1) enabled_.pop_back();
  }
  bool Enabled() const { return enabled_.back(); }
  const str& Pending() const { return pending_; }

protected:
  // Delivers one finished piece of text.
  virtual void Write(const str& text) = 0;
  // A target that throws everything away can skip the formatting.
  virtual bool Discards() const { return false; }

private:
  void Deliver(const str& text);
  str pending_;
  std::vector<bool> enabled_{true};
};

class Cnullprintf : public Czprintf {
protected:
  void Write(const str&) override {}
  bool Discards() const override { return true; }
};

// The debugger's output; on this platform standard error unless a sink is bound.
class Cdprintf : public Czprintf {
public:
  using Sink = std::function<void(const str&)>;
  // Binds where debugger output goes (null: standard error). Returns the previous sink.
  static Sink SetSink(Sink sink);
  // Hands text to the bound sink as it is, or to standard error as ForTerminal makes it.
  static void Output(const str& text);
  // Program text (Shift_JIS) as a terminal shows it: UTF-8, and outside Windows "\" as "/".
  static std::string ForTerminal(const str& text);

protected:
  void Write(const str& text) override { Output(text); }
};

// Where the memo target appends its text: the main window's debug memo.
class CMemoSink {
public:
  virtual ~CMemoSink() = default;
  // Collapses the selection, moves the caret to the end and inserts text there.
  virtual void AppendAtEnd(const str& text) = 0;
};

class Cmprintf : public Czprintf {
public:
  void SetMemo(CMemoSink* memo) { memo_ = memo; }
  CMemoSink* Memo() const { return memo_; }
  // Forgets that the missing-memo message was shown (for tests).
  void ResetWarning() { warned_ = false; }

protected:
  void Write(const str& text) override;

private:
  CMemoSink* memo_ = nullptr;
  bool warned_ = false;
};

// A log file beside the executable ("<program>_dbg.log"), appended to.
class Clprintf : public Czprintf {
public:
  ~Clprintf() override { Close(); }
  // Opens the log (native path; empty: the default name) and writes the date line.
  bool Open(const std::string& nativePath = std::string());
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  static std::string DefaultPath();

protected:
  void Write(const str& text) override;

private:
  FILE* file_ = nullptr;
};

class Cqprintf : public Czprintf {
protected:
  void Write(const str& text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

class Cffprintf : public Czprintf {
public:
  explicit Cffprintf(FILE* file = nullptr, bool owns = false) : file_(file), owns_(owns) {}
  ~Cffprintf() override {
    if (owns_ && file_) std::fclose(file_);
  }

protected:
  void Write(const str& text) override {
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
  }

private:
  FILE* file_;
  bool owns_;
};

class Cstrprintf : public Czprintf {
public:
  const str& Buffer() const { return buffer_; }
  void ClearBuffer() { buffer_.clear(); }

protected:
  void Write(const str& text) override { buffer_ += text; }

private:
  str buffer_;
};

// Passes every piece of text on to each target of its list, in order.
class Coprintf : public Czprintf {
public:
  void Add(Czprintf* target) { targets_.push_back(target); }
  void Clear() { targets_.clear(); }

protected:
  void Write(const str& text) override {
    for (Czprintf* t : targets_) t->Print("%s", text.c_str());
  }

private:
  std::vector<Czprintf*> targets_;
};

// The program's targets, alive for the whole run.
Cnullprintf& DebugNull();
Cdprintf& DebugDebugger();
Cmprintf& DebugMemo();

}  // namespace uchiko
