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
  std::vector<std::string> args;               // positional arguments, as given (UTF-8)
  std::map<std::string, std::string> options;  // "--name" -> value ("" for a flag)
  bool sjis = false;                           // output in Shift_JIS instead of UTF-8
  std::string out, err;                        // what the command printed

  bool Has(const std::string& option) const { return options.count(option) != 0; }
  std::string Option(const std::string& option, const std::string& def = "") const;
  // A positional argument as the program's text (Shift_JIS).
  str Text(size_t i) const;
  // A file argument as a program path: taken relative to the current folder when a file is
  // there, otherwise relative to the program folder.
  str FilePath(size_t i) const;

  // Program text (Shift_JIS) to the output, converted unless --sjis.
  void Out(const str& text);
  void Err(const str& text);
  // Plain ASCII/UTF-8 diagnostics.
  void ErrUtf8(const std::string& text) { err += text; }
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

// Runs the tool as main() would, capturing the output (for tests and main alike).
int Run(const std::vector<std::string>& argv, std::string& out, std::string& err);

}  // namespace uchiko::tool

#define UCHIKO_TOOL_CAT2(a, b) a##b
#define UCHIKO_TOOL_CAT(a, b) UCHIKO_TOOL_CAT2(a, b)
#define UCHIKO_TOOL_COMMAND(...) \
  static const bool UCHIKO_TOOL_CAT(registered_, __LINE__) = ::uchiko::tool::Register(__VA_ARGS__)
