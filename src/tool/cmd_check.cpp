// uchiko-tool check FILE: what the program makes of a problem file.
#include "platform/file_system.h"
#include "support/encoding.h"
#include "tool/stage_open.h"

namespace uchiko::tool {
namespace {

// The title and description lines as the chosen source reads them, and the notes of reading
// the lines (the open already showed whatever there was to show, so this read is quiet).
void Explain(const str& path, TStageClass kind, TLoadInfo& info, strs& notes) {
  if (kind == TStageClass::Dll) return;  // a library is not read as lines
  strs lines;
  {
    MessageLog quiet;
    lines = ReadProblemLines(path, 0);
  }
  notes = LoadNotes();
  if (kind == TStageClass::Gpl) return;  // its title line is text to type
  // The grammar generator reads from the line after its header.
  CWord word;
  for (size_t i = kind == TStageClass::Gene ? 1 : 0; i < lines.size(); ++i)
    ParseWordLine(lines[i], word, &info);
}

int RunCheck(Context& ctx) {
  CStage stage;
  std::vector<str> messages;
  const bool opened = OpenForTool(ctx, "check", stage, messages);
  TLoadInfo info;
  strs notes;
  if (opened) {
    Explain(stage.FileName(), stage.SourceClass(), info, notes);
    ctx.Out(str("class: ") + StageClassName(stage.SourceClass()) + "\n");
    ctx.Out("title: " + OneLine(info.title) + "\n");
    ctx.Out("description: " + OneLine(info.description) + "\n");
    ctx.Out(Format("words: %d\n", stage.Source().Count()));
    ctx.Out(str("empty: ") + (stage.IsEmpty() ? "yes" : "no") + "\n");
  }
  for (const str& m : messages) ctx.Out("message: " + OneLine(m) + "\n");
  for (const str& n : notes) ctx.Out("note: " + OneLine(n) + "\n");
  return opened ? kExitOk : kExitUnusable;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"check", "FILE", {}, {}, 1, 1, RunCheck});

}  // namespace uchiko::tool
