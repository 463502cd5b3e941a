// Code page 932 through the system's own table.
#include "platform/code_page.h"

#include "platform/wide_text_win.h"

namespace uchiko {

CCodePage932::CCodePage932() = default;
CCodePage932::~CCodePage932() = default;

char32_t CCodePage932::Decode(const unsigned char* bytes, size_t length) {
  if (length == 0 || length > 2) return 0;
  wchar_t out[3];
  // Without MB_ERR_INVALID_CHARS a bad byte would come back as a default character.
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                    static_cast<int>(length), out, 3);
  // One unit: one character (code page 932 has nothing outside the first plane).
  if (n != 1) return 0;
  return static_cast<char32_t>(out[0]);
}

}  // namespace uchiko
