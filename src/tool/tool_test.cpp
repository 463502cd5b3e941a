#include "tool/tool.h"

#include <gtest/gtest.h>

namespace uchiko::tool {
namespace {

int RunTool(std::vector<std::string> args, std::string& out, std::string& err) {
  args.insert(args.begin(), "uchiko-tool");
  return ::uchiko::tool::Run(args, out, err);
}

TEST(Tool, WrongCallsExplainThemselves) {
  std::string out, err;
  EXPECT_EQ(::uchiko::tool::Run({"uchiko-tool"}, out, err), kExitUnusable);
  EXPECT_NE(err.find("usage:"), std::string::npos);

  err.clear();
  EXPECT_EQ(RunTool({"nonsense"}, out, err), kExitUnusable);
  EXPECT_NE(err.find("unknown command nonsense"), std::string::npos);

  err.clear();
  EXPECT_EQ(RunTool({"--help"}, out, err), kExitOk);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace uchiko::tool
