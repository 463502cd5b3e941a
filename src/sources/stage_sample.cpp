#include "sources/stage_sample.h"

#include "platform/file_system.h"
#include "sources/dll_stage.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {
namespace {

// Only a plug-in can say more than the grammar errors: the others fail with nothing to add.
str FailureReason(const CStage& stage) {
  const auto* dll = dynamic_cast<const CDllStage*>(&stage.Source());
  return dll ? dll->FailureReason() : str();
}

}  // namespace

TSampleTexts GenerateSamples(CStage& stage, unsigned length, int count) {
  TSampleTexts result;
  for (int j = 0; j < count; ++j) {
    strs pieces;
    // A source that fails without a grammar must not report the last grammar's errors.
    GrammarErrors().Clear();
    const bool ok = stage.Generate(pieces, length);
    result.text += Format(".%d\n", j);
    for (const str& piece : pieces) {
      result.text += piece;
      result.text += '\n';
    }
    result.text += '\n';
    result.texts = j + 1;
    if (!ok) {
      result.failed = true;
      result.errors = GrammarErrors();
      result.reason = FailureReason(stage);
      break;
    }
  }
  return result;
}

str FreeSampleFileName() {
  str name;
  for (unsigned i = 0; i <= 0xFFFF; ++i) {
    name = Format("~stagetmp%04X.txt", i);
    if (!FileExists(name)) break;
  }
  return name;
}

str StageTest(CStage& stage, unsigned length) {
  const str path = FreeSampleFileName();
  const str caption = Utf8ToSjis("メッセージ");
  const str cannotCreate = Utf8ToSjis("生成用の一時ファイルを作れません");
  // Made empty first, so that a folder we cannot write to is reported before any work.
  if (!WriteFileAtomic(path, "")) {
    ShowMessage(cannotCreate, caption);
    return str();
  }
  TSampleTexts samples = GenerateSamples(stage, length, 100);
  if (samples.failed) {
    str message = Utf8ToSjis("エラー!!\n");
    if (!samples.reason.empty()) message += samples.reason + "\n";
    for (const str& e : samples.errors) message += e + "\n";
    ShowMessage(message, caption);
  }
  // The reason also ends the failed text (before its empty line), so the file says why it stops.
  if (!samples.reason.empty()) samples.text.insert(samples.text.size() - 1, samples.reason + "\n");
  if (!WriteFileAtomic(path, ReplaceAll(samples.text, "\n", "\r\n"))) {
    ShowMessage(cannotCreate, caption);
    return str();
  }
  return path;
}

}  // namespace uchiko
