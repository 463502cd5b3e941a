// uchiko-tool check FILE [--method METHOD]: what the program makes of a problem file, the
// faults of a grammar, and the characters an input method cannot type.
#include <map>

#include "input/auto_typist.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "platform/file_system.h"
#include "support/encoding.h"
#include "tool/grammar_check.h"
#include "tool/problem_text.h"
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

// "untypable: line N: C (kind, code)" for every character of the text that the method cannot
// type on its own, once, at the first line it stands on; "untypable: none" when it types all.
str Untypable(const CRoma& method, const std::vector<TNumberedLine>& text) {
  const CAutoTypist typist(method);
  CSimulatedKeyboard kb(typist.JapaneseLayout() ? kJapaneseKeyboardType : 0);
  CKeyboardSourceScope layout(&kb);
  std::map<str, bool> typable;
  str out;
  for (const TNumberedLine& line : text) {
    for (size_t i = 0; i < line.text.size();) {
      const size_t next = std::min(NextCharIndex(line.text, i), line.text.size());
      const str c = line.text.substr(i, next - i);
      i = next;
      if (typable.count(c)) continue;
      std::unique_ptr<CRoma> fresh = method.Clone();
      if (!fresh) return "untypable: not known (the method cannot be tried)\n";
      fresh->Reset();
      const bool ok = !typist.Next(*fresh, c, false).empty();
      typable[c] = ok;
      if (ok) continue;
      const uint32_t code = CharCodeAt(c, 0);
      const str shown = code < 0x20 || code == 0x7F ? Format("\\x%02X", code) : c;
      out += Format("untypable: line %zu: ", line.number) + shown +
             Format(" (%s, %X)\n", CharKind(code), code);
    }
  }
  return out.empty() ? str("untypable: none\n") : out;
}

int RunCheck(Context& ctx) {
  CRoma method;
  const bool withMethod = ctx.Has("--method");
  if (withMethod && !method.LoadFile(Context::PathOf(ctx.Option("--method"))))
    return ctx.Fail("cannot load the input method " + ctx.Option("--method"));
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
  if (!opened) return kExitUnusable;

  const TStageClass kind = stage.SourceClass();
  std::vector<TNumberedLine> lines;
  if (kind != TStageClass::Dll) lines = ReadNumberedLines(stage.FileName());
  if (kind == TStageClass::Gene)
    for (const str& fault : GrammarFaults(lines)) ctx.Out("grammar: " + fault + "\n");
  if (withMethod) {
    if (kind == TStageClass::Dll)
      ctx.Out("untypable: not known (a plug-in makes its text as it runs)\n");
    else
      ctx.Out(Untypable(method, TypedText(kind, lines)));
  }
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"check", "FILE [--method METHOD]", {}, {"--method"}, 1, 1, RunCheck});

}  // namespace uchiko::tool
