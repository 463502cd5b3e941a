// The program's command-line arguments as UTF-8. Called by the executables' main functions:
// main's narrow argv is in the ANSI code page on Windows, which cannot hold most Japanese
// file names, so there the arguments are read again from the wide command line.
#pragma once

#include <string>
#include <vector>

namespace uchiko {

// Every argument, the program name first, as main received them (argc, argv).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace uchiko
