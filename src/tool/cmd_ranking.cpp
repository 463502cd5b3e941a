// uchiko-tool ranking SOURCE RULE: the ranking dialog's lines for a problem file and rule.
#include "records/ranking.h"
#include "records/record_store.h"
#include "tool/record_args.h"

namespace uchiko::tool {
namespace {

int RunRanking(Context& ctx) {
  TRule rule;
  if (!RuleArgument(ctx, "ranking", 1, rule)) return kExitUnusable;
  CIniFile store({}, kRecordStoreOptions);
  if (!OpenRecordStore(ctx, "ranking", store)) return kExitUnusable;
  TRanking ranking;
  const uint32_t flags = LoadRankingIn(store, RecordSection(ctx.FilePath(0)), rule, ranking);
  for (const str& line : RankingListItems(ranking)) ctx.Out(line + "\n");
  NoteDataError(ctx, "ranking", flags);
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"ranking", "SOURCE RULE", {}, {}, 2, 2, RunRanking});

}  // namespace uchiko::tool
