#include "tool/tool.h"

#include <gtest/gtest.h>

#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using test::RunTool;

TEST(Tool, WrongCallsExplainThemselves) {
  std::string out, err;
  EXPECT_EQ(::uchiko::tool::Run({"uchiko-tool"}, out, err), kExitUnusable);
  EXPECT_NE(err.find("usage:"), std::string::npos);

  const auto unknown = RunTool({"nonsense"});
  EXPECT_EQ(unknown.rc, kExitUnusable);
  EXPECT_NE(unknown.err.find("unknown command nonsense"), std::string::npos);

  const auto help = RunTool({"--help"});
  EXPECT_EQ(help.rc, kExitOk);
  EXPECT_TRUE(help.out.empty());
}

}  // namespace
}  // namespace uchiko::tool
