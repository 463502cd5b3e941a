// uchiko-tool analyse jp|en [--extract]: the weakness analysis of the program folder's
// statistics, one "N: SEQUENCE SCORE" line per candidate (N = characters, score as %g), or
// the message the program shows when there is none. With --extract every listed sequence is
// extracted into the training file, as the dialog does with its preselected checks.
#include "platform/file_system.h"
#include "tool/tool.h"
#include "weakness/analysis.h"
#include "weakness/statis.h"

namespace uchiko::tool {
namespace {

int RunAnalyse(Context& ctx) {
  const std::string language = ctx.args[0];
  if (language != "jp" && language != "en") {
    ctx.ErrUtf8("uchiko-tool analyse: the language is jp or en, not " + language + "\n");
    return kExitUnusable;
  }
  const bool japanese = language == "jp";
  const str path = japanese ? StatisJapanesePath() : StatisEnglishPath();
  CStatis statis;
  // A missing file is what the program starts from on its first run: empty statistics.
  if (FileExists(path) && !statis.Load(path)) {
    ctx.Err("uchiko-tool analyse: " + path + " is no statistics file\n");
    return kExitUnusable;
  }

  const TStatisLists lists = AnalyseStatis(statis);
  if (lists.candidates == 0) {
    ctx.Out(NoCandidateMessage(statis.UpCount()) + "\n");
    if (ctx.Has("--extract")) ctx.ErrUtf8("uchiko-tool analyse: nothing to extract\n");
    return kExitOk;
  }
  for (size_t k = 0; k < lists.lists.size(); ++k) {
    for (const TStatisResult& r : lists.lists[k])
      ctx.Out(Format("%d: ", static_cast<int>(k + 1)) + r.sequence +
              Format(" %g\n", static_cast<double>(r.score)));
  }
  if (!ctx.Has("--extract")) return kExitOk;

  const TLanguageFiles files = LanguageFiles(japanese ? TLanguage::Japanese : TLanguage::English);
  TExtraction result;
  std::string error;
  if (ExtractTraining(ListedSequences(lists), files, result, nullptr, &error) !=
      TExtractStatus::Done) {
    ctx.ErrUtf8("uchiko-tool analyse: nothing extracted: " + error + "\n");
    return kExitUnusable;
  }
  ctx.Out(result.message + "\n");
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"analyse",
                     "jp|en [--extract]   (prints N: SEQUENCE SCORE, N characters, score %g)",
                     {"--extract"}, {}, 1, 1, RunAnalyse});

}  // namespace uchiko::tool
