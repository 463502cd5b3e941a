#include "input/key_names.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "input/input_test_util.h"

namespace uchiko {
namespace {

using test::SJ;

TEST(KeyNames, ReadsNamesAndCodesInEveryBase) {
  CKeyNames names;
  names.Load(test::Lines("# a comment line\n"
                         "A 0x41\n"
                         "  Shift\t\t16   # trailing comment\n"
                         "Oct 010\n"
                         "Lock1 0x20001\n"
                         "a 0x99\n"          // the name again: the first line wins
                         "Alias 0x41\n"      // the code again: the first name stays its name
                         "NoCode\n"          // ignored
                         "Stop 12abc\n"      // reading stops at the first unfit character
                         "変換 0x1C\n"
                         "\n"));
  struct Case {
    const char* name;
    uint32_t code;
  } cases[] = {
      {"A", 0x41},  {"a", 0x41},  {" shift\t", 16}, {"SHIFT", 16}, {"oct", 8},
      {"LOCK1", 0x20001}, {"alias", 0x41}, {"nocode", 0}, {"stop", 12}, {"変換", 0x1C},
      {"unknown", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(names.Code(SJ(c.name)), c.code) << c.name;
  EXPECT_EQ(names.Name(0x41), "A");
  EXPECT_EQ(names.Name(16), "SHIFT");
  EXPECT_EQ(names.Name(0x1C), SJ("変換"));
  // The two maps keep their first values each: the repeated name still names its new code.
  EXPECT_EQ(names.Name(0x99), "A");
  EXPECT_EQ(names.Name(0x55), "");
}

TEST(KeyNames, MissingFileLoadsNothing) {
  test::TempProgramFolder home;
  CKeyNames names;
  EXPECT_FALSE(names.LoadFile(KeyNameFilePath()));
  EXPECT_TRUE(names.Codes().empty());
  home.Put(KeyNameFilePath(), "Space 0x20\r\n");
  EXPECT_TRUE(names.LoadFile(KeyNameFilePath()));
  EXPECT_EQ(names.Code("space"), 0x20u);
}

}  // namespace
}  // namespace uchiko
