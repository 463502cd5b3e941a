/*
 * Drives a plug-in library. Load opens the library named by lines[0] and looks up its entry.
 * Generate then calls that entry repeatedly with a zero-filled buffer and collects each call's
 * text as one piece. failure_ holds a short reason after a failed Load or Generate and is cleared
 * by one that works. A failed Load's reason stays for the Generate calls that follow.
 */
#include "sources/dll_stage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/debug_output.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {

std::unique_ptr<CStageBase> MakeDllStage() { return std::make_unique<CDllStage>(); }

bool CDllStage::Load(const strs& lines, int flags) {
  // Closing first means that after any failed Load no earlier library is left open, so IsEmpty is
  // true.
  library_.Close();
  entry_ = nullptr;
  failure_.clear();
  if (lines.empty() || !library_.Open(lines[0])) {
    DebugDebugger().Print("mox: %s\n", library_.LastError().c_str());
    failure_ = Utf8ToSjis("moxファイルをライブラリとして読み込めません");
    return false;
  }
  entry_ = library_.Find<MoxMainFn>(MOX_ENTRY_NAME);
  if (entry_) return true;
  DebugDebugger().Print("mox: no %s in %s\n", MOX_ENTRY_NAME, lines[0].c_str());
  failure_ = Utf8ToSjis("moxファイルに入口関数" MOX_ENTRY_NAME "がありません");
  library_.Close();
  return false;
}

bool CDllStage::Generate(strs& out, unsigned length) {
  if (IsEmpty()) {
    // A failed Load has already said why.
    if (failure_.empty()) failure_ = Utf8ToSjis("moxファイルが読み込まれていません");
    return false;
  }
  failure_.clear();
  // Twice the length in bytes: room for double-byte text. The plug-in takes a 32-bit size.
  const size_t first = std::min<size_t>(size_t(2) * length, INT32_MAX - kGuardBytes - 1);
  std::vector<char> buffer(first + kGuardBytes + 1);
  size_t budget = first;
  size_t produced = 0;
  bool overflow = false;
  int emptyCalls = 0;
  do {
    // The buffer is refilled before each call, so a nonzero guard byte can only come from that
    // call.
    std::fill(buffer.begin(), buffer.end(), 0);
    entry_(buffer.data(), static_cast<int32_t>(budget));
    if (!overflow) {
      const char* guard = buffer.data() + budget;
      overflow = std::any_of(guard, guard + kGuardBytes, [](char c) { return c != 0; });
    }
    // This cuts the text at the budget, so a byte written into the guard zone never reaches the
    // piece.
    buffer[budget] = 0;
    str text(buffer.data());
    const size_t count = CharCount(text);
    out.Add(std::move(text));
    produced += count;
    // For double-byte text: 100 bytes yield 50 characters, leaving 50; then 25, leaving 25; then
    // 12, leaving 13. The budget roughly halves on each call.
    budget -= std::min(count, budget);
    // Without this a plug-in that yields nothing (say, double-byte text into one byte) would be
    // called for ever.
    emptyCalls = count == 0 ? emptyCalls + 1 : 0;
  } while (budget > 0 && emptyCalls < kMaxEmptyCalls);
  if (overflow) {
    ShowMessage(Utf8ToSjis("問題文の生成でバッファオーバーフローしています。\nこのmoxファイルは危険です。\n"),
                Utf8ToSjis("警告"), MsgIcon::Warning, MsgButtons::Ok);
  }
  // Characters from every call count. A call that stopped on kMaxEmptyCalls still succeeds if
  // enough arrived before it.
  if (produced >= length) return true;
  failure_ =
      Utf8ToSjis(Format(MOX_ENTRY_NAME "が文字を返しません（%u字のうち%zu字）", length, produced));
  return false;
}

}  // namespace uchiko
