// uchiko-tool: the command-line companion for people who write problem files and method files.
// Each command lives in its own file and registers itself with UCHIKO_TOOL_COMMAND.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/text.h"

namespace uchiko::tool {

// Exit codes shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitUnusable = 1;   // a file cannot be opened or used, or the call is wrong
constexpr int kExitGenerate = 2;   // generation failed

class Context {
public:
  std::string command;                         // the command's name, for messages
  std::vector<std::string> args;               // positional arguments, as given (UTF-8)
  std::map<std::string, std::string> options;  // "--name" -> value ("" for a flag)
  bool sjis = false;                           // output in Shift_JIS instead of UTF-8
  std::string out, err;                        // what the command printed

  bool Has(const std::string& option) const { return options.count(option) != 0; }
  std::string Option(const std::string& option, const std::string& def = "") const;
  // A positional argument as the program's text (Shift_JIS); a character without a Shift_JIS
  // form becomes "?". Arguments that are typed or matched go through SjisText instead.
  str Text(size_t i) const;
  // UTF-8 text (an argument or an option's value) as the program's text. False, with
  // "uchiko-tool COMMAND: C (U+XXXX) in <what> has no Shift_JIS form" on the error output,
  // when a character cannot be converted; `out` is then untouched.
  bool SjisText(const std::string& utf8, const std::string& what, str& out);
  // A file argument as a program path: taken relative to the current folder when a file is
  // there, otherwise relative to the program folder.
  str FilePath(size_t i) const;
  // The same for a file named by an option's value.
  static str PathOf(const std::string& name);
  // --keyboard jp|us: whether keys are pressed on the Japanese layout (`japanese` is left as
  // the caller's default without the option). False, with the message written, for another
  // value.
  bool KeyboardOption(bool& japanese);

  // Program text (Shift_JIS) to the output, converted unless --sjis.
  void Out(const str& text);
  void Err(const str& text);
  // Plain ASCII/UTF-8 diagnostics.
  void ErrUtf8(const std::string& text) { err += text; }
  // "uchiko-tool COMMAND: text" (UTF-8) and a line feed on the error output.
  void Note(const std::string& text);
  // The same, returning kExitUnusable.
  int Fail(const std::string& text) {
    Note(text);
    return kExitUnusable;
  }
};

struct Command {
  const char* name;
  const char* usage;                   // one line: arguments and options
  std::vector<std::string> flags;      // options without a value
  std::vector<std::string> valued;     // options with a value
  size_t minArgs, maxArgs;
  int (*run)(Context&);
};

bool Register(const Command& command);
const std::map<std::string, Command>& Commands();

// Runs the tool as main() would, capturing the output (for tests and main alike). The global
// options (--home DIR, --sjis, --verbose) may stand before or after the command.
int Run(const std::vector<std::string>& argv, std::string& out, std::string& err);

}  // namespace uchiko::tool

#define UCHIKO_TOOL_CAT2(a, b) a##b
#define UCHIKO_TOOL_CAT(a, b) UCHIKO_TOOL_CAT2(a, b)
#define UCHIKO_TOOL_COMMAND(...) \
  static const bool UCHIKO_TOOL_CAT(registered_, __LINE__) = ::uchiko::tool::Register(__VA_ARGS__)
