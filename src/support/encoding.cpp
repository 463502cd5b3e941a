#include "support/encoding.h"

#include <array>
#include <unordered_map>

#include "platform/code_page.h"

namespace uchiko {
namespace {

// Code page 932 as the system's converter sees it (platform/code_page.h). Both directions are
// built once into tables, so the hot paths never touch the converter and every platform
// converts with the same rules below.
struct Tables {
  // Unicode scalar of every code: index = byte for one-byte, lead*256+trail for two-byte.
  std::array<char32_t, 65536> toUnicode{};
  std::unordered_map<char32_t, uint16_t> fromUnicode;

  Tables() {
    CCodePage932 converter;
    for (unsigned b = 0; b < 256; ++b) {
      if (IsLeadByte(static_cast<unsigned char>(b))) continue;
      unsigned char c = static_cast<unsigned char>(b);
      // One-byte characters are ASCII and the half-width katakana. Windows' table also gives
      // 0x80 (and on some versions 0xA0, 0xFD-0xFF) a code point of its own; glibc's does not.
      // Stored files must read alike everywhere, so those bytes are no characters anywhere.
      char32_t u = b < 0x80 ? static_cast<char32_t>(b)
                   : (b >= 0xA1 && b <= 0xDF) ? converter.Decode(&c, 1)
                                              : 0;
      toUnicode[b] = u;
      if (u && !fromUnicode.count(u)) fromUnicode.emplace(u, static_cast<uint16_t>(b));
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        char32_t u = converter.Decode(pair, 2);
        unsigned code = lead * 256 + trail;
        toUnicode[code] = u;
        // Duplicates (NEC and IBM rows) map back to the first, lowest code. The reverse table
        // is built here rather than asked of the system, whose converters pick the IBM row
        // for some of them (纊 is 0xFA5C there).
        if (u && !fromUnicode.count(u)) fromUnicode.emplace(u, static_cast<uint16_t>(code));
      }
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Decodes one UTF-8 scalar at s[i]; advances i. Malformed input gives U+FFFD and one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t u;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    u = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    u = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    u = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    u = (u << 6) | (t & 0x3F);
  }
  i += extra + 1;
  return u;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  for (size_t i = 0; i < sjis.size();) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t u;
    if (IsLeadByte(c) && i + 1 < sjis.size()) {
      u = t.toUnicode[c * 256u + static_cast<unsigned char>(sjis[i + 1])];
      i += u ? 2 : 1;
    } else {
      u = IsLeadByte(c) ? 0 : t.toUnicode[c];
      ++i;
    }
    AppendUtf8(out, u ? u : 0xFFFD);
  }
  return out;
}

str Utf8ToSjis(std::string_view utf8, bool* lossless) {
  const Tables& t = GetTables();
  str out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t u = DecodeUtf8(utf8, i);
    auto it = t.fromUnicode.find(u);
    if (it == t.fromUnicode.end()) {
      out += '?';
      if (lossless) *lossless = false;
      continue;
    }
    uint16_t code = it->second;
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

bool IsDefinedDoubleByte(unsigned code) {
  if (code > 0xFFFF) return false;
  unsigned lead = code >> 8;
  if (!IsLeadByte(static_cast<unsigned char>(lead))) return false;
  return GetTables().toUnicode[code] != 0;
}

}  // namespace uchiko
