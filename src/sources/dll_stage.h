// Plug-in problem libraries (".mox"): a loaded library whose entry writes problem text into a
// buffer the program hands over, guarded against overruns.
#pragma once

#include "platform/dynamic_library.h"
#include "sources/plugins/mox.h"
#include "sources/stage.h"

namespace uchiko {

class CDllStage : public CStageBase {
public:
  // Zero bytes after the budget that the plug-in must leave alone.
  static constexpr size_t kGuardBytes = MOX_GUARD_BYTES;
  // Calls in a row that may yield no character before the generation gives up.
  static constexpr int kMaxEmptyCalls = 8;

  // lines[0]: the library's program path. Unloads any library held first.
  bool Load(const strs& lines, int flags) override;
  bool SaveWeak(const str& path, std::string* error = nullptr) override { return false; }
  // Calls the entry until the budget (2 x length bytes, less the characters returned) is
  // used up. False when the plug-in stopped yielding text before length characters.
  bool Generate(strs& out, unsigned length) override;
  bool IsEmpty() const override { return !library_.IsOpen() || !entry_; }
  // Why the last Load or Generate failed, one short Shift_JIS line for the generation test;
  // "" after a success. A failed Load's reason stays for the Generate calls that follow.
  const str& FailureReason() const { return failure_; }

private:
  CDynamicLibrary library_;
  MoxMainFn entry_ = nullptr;
  str failure_;
};

}  // namespace uchiko
