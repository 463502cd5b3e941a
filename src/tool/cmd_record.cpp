// uchiko-tool record LINE: what the record reader says about a line copied from the store.
#include "records/record_store.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

int RunRecord(Context& ctx) {
  bool understood = false;
  const str message = ReadRecordLine(ctx.Text(0), &understood);
  if (!understood) {
    ctx.Err(message + "\n");
    return kExitUnusable;
  }
  ctx.Out(message + "\n");
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"record", "LINE", {}, {}, 1, 1, RunRecord});

}  // namespace uchiko::tool
