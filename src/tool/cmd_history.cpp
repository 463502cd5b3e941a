// uchiko-tool history SOURCE RULE [--csv]: the daily bests of the last 366 days, or their CSV
// export.
#include "records/growth_log.h"
#include "records/record_store.h"
#include "tool/record_args.h"

namespace uchiko::tool {
namespace {

int RunHistory(Context& ctx) {
  TRule rule;
  if (!RuleArgument(ctx, "history", 1, rule)) return kExitUnusable;
  CIniFile store({}, kRecordStoreOptions);
  if (!OpenRecordStore(ctx, "history", store)) return kExitUnusable;
  const str source = ctx.FilePath(0);
  std::vector<CRecord> history;
  const uint32_t flags = LoadHistoryIn(store, RecordSection(source), rule, history);
  if (ctx.Has("--csv")) {
    for (const str& line : CsvLines(source, rule, history)) ctx.Out(line + "\n");
  } else {
    for (const CRecord& r : history) ctx.Out(FormatDisplayLine(r) + "\n");
  }
  NoteDataError(ctx, "history", flags);
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"history", "SOURCE RULE [--csv]", {"--csv"}, {}, 2, 2, RunHistory});

}  // namespace uchiko::tool
