// Helpers shared by the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/text.h"

namespace uchiko::test {

// A UTF-8 literal as Shift_JIS, so Japanese fixtures stay readable: SJ("あいう").
str SJ(std::string_view utf8);
// Shift_JIS back to UTF-8, for readable failure messages.
std::string U8(std::string_view sjis);

// UTF-8 text with "/" separators as the debugger shows it on a terminal here: POSIX shows the
// paths in notes with "/", Windows keeps the program's "\".
std::string AsShownHere(std::string utf8);

// A fresh temporary folder made the program folder for the test's lifetime.
class TempProgramFolder {
public:
  TempProgramFolder();
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::string& native() const { return dir_; }
  // Writes bytes to a program path below the folder, creating folders on the way.
  void Put(std::string_view programPath, std::string_view bytes) const;
  // Reads a program path's bytes ("" when missing).
  std::string Get(std::string_view programPath) const;

private:
  std::string dir_;
  std::string previous_;
};

}  // namespace uchiko::test
