/*
 * Runs the tool on the command-line arguments, writes the collected output to stdout and then the
 * errors to stderr, and returns the tool's exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = uchiko::CommandLineArguments(argc, argv);
  std::string out, err;
  int rc = uchiko::tool::Run(args, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return rc;
}
