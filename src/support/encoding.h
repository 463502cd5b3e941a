// Conversion between the program's Shift_JIS (code page 932) and Unicode, at the edges only.
#pragma once

#include <string>
#include <string_view>

#include "support/text.h"

namespace uchiko {

// Shift_JIS to UTF-8. Bytes that are no character of code page 932 become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

// UTF-8 to Shift_JIS. Characters that code page 932 cannot hold become "?"; when `lossless`
// is given it is set to false in that case (and left alone otherwise).
str Utf8ToSjis(std::string_view utf8, bool* lossless = nullptr);

// Whether code (lead * 256 + trail) is a defined two-byte character of code page 932.
bool IsDefinedDoubleByte(unsigned code);

}  // namespace uchiko
