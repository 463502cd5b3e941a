/*
 * Opens problem files and forwards to the source they open as. `CStage::Open` resolves the path
 * and picks a source class. A ".mox" path opens as the library source; any other file is read into
 * lines whose first line decides the class. The source is built through `MakeStage`, loaded, and
 * replaces the current one only when it loaded or is empty. The loading display, the overcome
 * threshold and the grammar errors are function-local statics, built on first use and shared by
 * the whole process. `Generate` seeds the global generator before each generation.
 */
#include "sources/stage.h"

#include <filesystem>

#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "sources/const_stage.h"
#include "sources/random.h"
#include "sources/word_stage.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {
namespace {

LoadingDisplay& Display() {
  static LoadingDisplay display;
  return display;
}

int& Threshold() {
  static int threshold = 5;
  return threshold;
}

std::unique_ptr<CStageBase> MakeStage(TStageClass kind) {
  switch (kind) {
    case TStageClass::Word: return std::make_unique<CWordStage>();
    case TStageClass::Weak: return std::make_unique<CWeakStage>();
    case TStageClass::Gene: return MakeGeneStage();
    case TStageClass::Const: return std::make_unique<CConstStage>();
    case TStageClass::Gpl: return std::make_unique<CGplStage>();
    case TStageClass::Dll: return MakeDllStage();
  }
  // Reached only for a value outside the listed kinds.
  return nullptr;
}

}  // namespace

TStageClass ChooseStageClass(std::string_view firstLine) {
  // Compared exactly, before any case folding, so this line must match byte for byte.
  if (firstLine == "\t\t    GNU GENERAL PUBLIC LICENSE") return TStageClass::Gpl;
  // Neither "\t", "<" nor ">" can be the second byte of a character: byte search is safe.
  const str upper = ToUpper(firstLine);
  constexpr std::string_view kHeader = "\t<TYPE ";
  const size_t at = upper.find(kHeader);
  if (at == str::npos) return TStageClass::Word;
  const size_t from = at + kHeader.size();
  const size_t close = upper.find('>', from);
  if (close == str::npos) return TStageClass::Word;
  // Example: "x\t<type Weak>" becomes "X\t<TYPE WEAK>", and the name is "WEAK". A missing ">", an
  // unknown name or an extra blank before the name falls back to `Word`.
  const std::string_view name = std::string_view(upper).substr(from, close - from);
  if (name == "GENERATE") return TStageClass::Gene;
  if (name == "CONST") return TStageClass::Const;
  if (name == "WEAK") return TStageClass::Weak;
  return TStageClass::Word;
}

const char* StageClassName(TStageClass kind) {
  switch (kind) {
    case TStageClass::Word: return "CWordStage";
    case TStageClass::Weak: return "CWeakStage";
    case TStageClass::Gene: return "CGeneStage";
    case TStageClass::Const: return "CConstStage";
    case TStageClass::Gpl: return "CGplStage";
    case TStageClass::Dll: return "CDllStage";
  }
  return "?";
}

bool CStageBase::LoadViews(std::span<const std::string_view> lines, int flags) {
  strs copy;
  copy.Reserve(lines.size());
  for (std::string_view line : lines) copy.Add(str(line));
  return Load(copy, flags);
}

void ShowLoadInfo(const TLoadInfo& info, int flags) {
  if ((flags & ShowInfo) && !info.description.empty())
    ShowMessage(info.description, info.title, MsgIcon::None, MsgButtons::Ok);
}

LoadingDisplay SetLoadingDisplay(LoadingDisplay display) {
  // The old display is moved out and returned, so a caller can put it back later.
  LoadingDisplay previous = std::move(Display());
  Display() = std::move(display);
  return previous;
}

void ReportLoading(int percent) {
  // With no display bound, the report is dropped.
  if (Display()) Display()(percent);
}

int OvercomeThreshold() { return Threshold(); }
void SetOvercomeThreshold(int threshold) { Threshold() = threshold; }

strs& GrammarErrors() {
  static strs errors;
  return errors;
}

str AbsoluteStagePath(std::string_view path) {
  std::string native = FromFsPath(FsPath(NativePath(path)).lexically_normal());
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  for (char& c : native)
    if (c == '/') c = '\\';
  bool lossless = true;
  str absolute = Utf8ToSjis(native, &lossless);
  // A folder name code page 932 cannot spell stays relative rather than wrong.
  return lossless ? absolute : str(path);
}

CStage::CStage() : source_(std::make_unique<CWordStage>()) {}
CStage::~CStage() = default;

bool CStage::Open(const str& path, int flags) {
  const str full = AbsoluteStagePath(path);
  // A missing file returns before `modified_` or the source is touched.
  if (!FileExists(full)) return false;
  modified_ = false;
  const bool progress = flags & ShowProgress;
  TStageClass kind;
  std::unique_ptr<CStageBase> next;
  bool loaded = false;
  if (Extension(full) == ".mox") {
    kind = TStageClass::Dll;
    next = MakeStage(kind);
    // A library source receives its path as its only line.
    if (next) loaded = next->Load(strs{full}, flags);
  } else {
    CProblemLines read;
    ReadProblemLines(full, flags, read);
    const std::vector<std::string_view>& lines = read.Lines();
    if (lines.empty()) {
      // The display must not stay below 100, or the window would wait for ever.
      if (progress) ReportLoading(100);
      return false;
    }
    kind = ChooseStageClass(lines[0]);
    next = MakeStage(kind);
    if (next) loaded = next->LoadViews(lines, flags);
    if (progress) ReportLoading(100);
  }
  // A source that failed to load is still taken when it is empty. Otherwise the previous source,
  // class and file name stay unchanged.
  if (next && (loaded || next->IsEmpty())) {
    source_.reset();
    source_ = std::move(next);
    class_ = kind;
    fileName_ = full;
    return true;
  }
  ShowMessage(Utf8ToSjis("この問題ファイルは使えません"), Utf8ToSjis("エラー"), MsgIcon::Warning,
              MsgButtons::Ok);
  return false;
}

bool CStage::SupportsWeak() const { return source_->SupportsWeak(); }

bool CStage::SaveWeak(const str& path, std::string* error) {
  const str target = AbsoluteStagePath(path.empty() ? fileName_ : path);
  // `modified_` is cleared before the save, so it stays cleared even when the save fails.
  modified_ = false;
  return source_->SaveWeak(target, error);
}

bool CStage::Generate(strs& out, unsigned length) {
  // Only the first call in the process seeds, so the sequence continues across generations.
  SeedOnFirstDraw();
  return source_->Generate(out, length);
}

void CStage::UpdateWeak(const str& word, int delta) {
  // Marks the stage modified before forwarding, whatever the source does with the update.
  modified_ = true;
  source_->UpdateWeak(word, delta);
}

strs CStage::TakeOvercome() { return source_->TakeOvercome(); }

bool CStage::IsEmpty() const { return source_->IsEmpty(); }

}  // namespace uchiko
