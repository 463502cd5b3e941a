// What compilers spell differently: printf-format checking, prefetching and byte swapping.
// Included by headers and sources that would otherwise name a compiler's own extension.
#pragma once

#include <cstdint>

// Lets the compiler check a printf-style call: `fmt` is the 1-based index of the format
// argument, `first` that of the first value. Nothing on compilers without the check.
#if defined(__MINGW32__)
// MinGW's C++ library formats through its own ISO printf, not the system's.
#define UCHIKO_PRINTF_FORMAT(fmt, first) __attribute__((__format__(__gnu_printf__, fmt, first)))
#elif defined(__GNUC__) || defined(__clang__)
#define UCHIKO_PRINTF_FORMAT(fmt, first) __attribute__((__format__(__printf__, fmt, first)))
#else
#define UCHIKO_PRINTF_FORMAT(fmt, first)
#endif

// A hint to fetch the memory at `address` into the cache; nothing where there is no hint.
#if defined(__GNUC__) || defined(__clang__)
#define UCHIKO_PREFETCH(address) __builtin_prefetch(address)
#else
#define UCHIKO_PREFETCH(address) ((void)(address))
#endif

namespace uchiko {

// The bytes of `v` in reverse order (C++23 has std::byteswap).
constexpr uint64_t ByteSwap64(uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_bswap64(v);
#else
  v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
  v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
  return (v << 32) | (v >> 32);
#endif
}

}  // namespace uchiko
