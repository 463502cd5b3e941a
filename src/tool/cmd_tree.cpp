// uchiko-tool tree problems|methods: the selection dialog's tree, one caption per line,
// indented by depth.
#include "sources/select_tree.h"
#include "support/encoding.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

// Reads the selection layout file for problems or for methods. For problems it adds lines for the
// extra folders from WeakFolderPaths. It then builds the tree and prints each display line.
int RunTree(Context& ctx) {
  const std::string which = ctx.args[0];
  if (which != "problems" && which != "methods") {
    ctx.ErrUtf8("tree: say problems or methods, not \"" + which + "\"\n");
    return kExitUnusable;
  }
  const bool problems = which == "problems";
  // Both the path and the messages are built in Shift_JIS.
  const str layout = Utf8ToSjis(problems ? "問題\\_SelectFile.txt" : "ローマ字\\_SelectFile.txt");
  strs lines;
  if (ReadLines(lines, layout) != 0) {
    ctx.Err(layout + Utf8ToSjis(" を読めません\n"));
    return kExitUnusable;
  }
  if (problems) {
    strs extra;
    str error;
    // If the extra folder paths cannot be listed, the error is reported and nothing is printed.
    if (!WeakFolderPaths(extra, &error)) {
      ctx.Err(error + "\n");
      return kExitUnusable;
    }
    for (const str& line : AddPathsLines(extra)) lines.Add(line);
  }
  CSelectTree tree;
  tree.Build(lines);
  for (const str& line : tree.DisplayLines()) ctx.Out(line + "\n");
  return kExitOk;
}

}  // namespace

// Registered as tree, taking exactly one argument (problems or methods) and no flags.
UCHIKO_TOOL_COMMAND({"tree", "problems|methods", {}, {}, 1, 1, RunTree});

}  // namespace uchiko::tool
