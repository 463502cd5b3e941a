// The keyboard layout as Windows reports it.
#include "platform/native_keyboard.h"

#include "input/keyboard.h"
#include "platform/wide_text_win.h"

namespace uchiko {

bool SystemKeyboardIsJapanese() {
  return static_cast<uint32_t>(GetKeyboardType(0)) == kJapaneseKeyboardType;
}

}  // namespace uchiko
