// POSIX passes the arguments' bytes through: UTF-8 under a UTF-8 locale.
#include "platform/command_line.h"

namespace uchiko {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace uchiko
