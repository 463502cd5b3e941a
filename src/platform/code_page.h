// The system's converter for code page 932, one character at a time. The encoding layer
// (support/encoding.cpp) builds its tables from it once; nothing else calls it.
#pragma once

#include <cstddef>

namespace uchiko {

class CCodePage932 {
public:
  CCodePage932();
  ~CCodePage932();
  CCodePage932(const CCodePage932&) = delete;
  CCodePage932& operator=(const CCodePage932&) = delete;

  // The Unicode scalar of exactly one character of one or two bytes; 0 when the bytes are no
  // character, are more than one, or the system has no converter.
  char32_t Decode(const unsigned char* bytes, size_t length);

private:
  void* state_ = nullptr;  // iconv's converter on POSIX; unused on Windows
};

}  // namespace uchiko
