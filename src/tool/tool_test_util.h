// Runs uchiko-tool in the test process, as its main would.
#pragma once

#include <string>
#include <vector>

#include "tool/tool.h"

namespace uchiko::test {

struct ToolResult {
  int rc = 0;
  std::string out, err;
};

// `args` without the program name; "--home HOME" is appended when a home is given.
inline ToolResult RunTool(std::vector<std::string> args, const std::string& home = "") {
  args.insert(args.begin(), "uchiko-tool");
  if (!home.empty()) {
    args.push_back("--home");
    args.push_back(home);
  }
  ToolResult r;
  r.rc = ::uchiko::tool::Run(args, r.out, r.err);
  return r;
}

}  // namespace uchiko::test
