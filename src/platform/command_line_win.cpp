// The wide command line, split as the C runtime splits it.
#include "platform/command_line.h"

#include "platform/wide_text_win.h"

#include <shellapi.h>

namespace uchiko {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  // The narrow arguments are what is left when the system cannot split its own line.
  if (!wide || n != argc) {
    if (wide) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(win::Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace uchiko
