/*
 * Opens a problem file through CStage the same way the program does, with the loading display
 * switched off and message boxes captured in a MessageLog. A failed open becomes one error line:
 * no such file, a file the program rejected, or a file with no lines.
 */
#include "tool/stage_open.h"

#include <algorithm>

#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko::tool {

str OneLine(const str& text) { return ReplaceAll(text, "\n", "\\n"); }

bool OpenForTool(Context& ctx, const char* command, CStage& stage, std::vector<str>& messages) {
  const str path = ctx.FilePath(0);
  bool opened;
  {
    MessageLog log;
    // The loading display is put back right after Open. The log's sink stays in place until the
    // block ends, which is why its texts are moved out before then.
    LoadingDisplay previous = SetLoadingDisplay(nullptr);
    opened = stage.Open(path, ShowProgress);
    SetLoadingDisplay(std::move(previous));
    messages = std::move(log.texts);
  }
  const std::string name = ctx.args[0];
  const std::string prefix = std::string("uchiko-tool ") + command + ": ";
  if (!opened) {
    if (!FileExists(AbsoluteStagePath(path)))
      ctx.ErrUtf8(prefix + name + ": no such file\n");
    else if (std::find(messages.begin(), messages.end(), Utf8ToSjis("この問題ファイルは使えません")) !=
             messages.end())
      ctx.ErrUtf8(prefix + name + ": the file cannot be used\n");
    else
      ctx.ErrUtf8(prefix + name + ": the file has no lines\n");
    return false;
  }
  return true;
}

}  // namespace uchiko::tool
