// Code page 932 through glibc's "CP932" converter ("SHIFT_JIS" would turn 0x5C into a yen
// sign and reject the NEC and IBM rows).
#include "platform/code_page.h"

#include <iconv.h>

#include <cstring>

namespace uchiko {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

CCodePage932::CCodePage932() {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  state_ = cd == kNoConverter ? nullptr : cd;
}

CCodePage932::~CCodePage932() {
  if (state_) iconv_close(static_cast<iconv_t>(state_));
}

char32_t CCodePage932::Decode(const unsigned char* bytes, size_t length) {
  if (!state_ || length == 0 || length > 2) return 0;
  iconv_t cd = static_cast<iconv_t>(state_);
  // Reset, so that bad bytes before never leave the converter in a half state.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, length);
  char* ip = in;
  size_t il = length;
  char32_t out[2] = {0, 0};
  char* op = reinterpret_cast<char*>(out);
  size_t ol = sizeof(out);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
  if (ol != sizeof(out) - 4) return 0;  // exactly one character
  return out[0];
}

}  // namespace uchiko
