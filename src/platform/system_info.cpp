// The system values that do not ask the system: the pointer hook the window installs. The
// others are in system_info_posix.cpp and system_info_win.cpp.
#include "platform/system_info.h"

namespace uchiko {
namespace {

PointerPositionHook& PointerHook() {
  static PointerPositionHook hook = nullptr;
  return hook;
}

}  // namespace

void SetPointerPositionHook(PointerPositionHook hook) { PointerHook() = hook; }

TPointerPos PointerPosition() {
  TPointerPos pos{0, 0};
  if (PointerPositionHook hook = PointerHook(); hook && !hook(pos)) pos = {0, 0};
  return pos;
}

}  // namespace uchiko
