// Ini text and value texts from arbitrary bytes: no crash, every typed reader stays inside its
// text, and what is written back reads back the same.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/ini_file.h"
#include "support/to_str.h"
#include "fuzz_util.h"

using namespace uchiko;

namespace {

using fuzz::Check;

// Reads the text as T through FromStr with `used` preset to 12345, so a reader that never sets it
// fails the first check. The checks are that `used` stays within the text, that a successful read
// consumed bytes unless the text is empty, and that a failed read reports zero bytes used.
template <class T>
void ReadAs(std::string_view text) {
  T v{};
  size_t used = 12345;
  bool read = FromStr(text, v, &used);
  Check(used <= text.size(), "reader used more than the text");
  Check(!read || used > 0 || text.empty(), "read a value from no bytes");
  Check(read || used == 0, "unread value used bytes");
}

// Every character, integer, bool and floating type parses the same text, so each FromStr overload
// meets each input.
void ReadEveryType(std::string_view text) {
  ReadAs<char>(text);
  ReadAs<signed char>(text);
  ReadAs<short>(text);
  ReadAs<int>(text);
  ReadAs<long>(text);
  ReadAs<long long>(text);
  ReadAs<unsigned char>(text);
  ReadAs<unsigned short>(text);
  ReadAs<unsigned int>(text);
  ReadAs<unsigned long>(text);
  ReadAs<unsigned long long>(text);
  ReadAs<bool>(text);
  ReadAs<float>(text);
  ReadAs<double>(text);
}

// Reads values of changing types until one fails; the position only moves forward.
void ReadSequence(std::string_view text, uint8_t types) {
  CValueReader reader(text);
  size_t last = 0;
  for (int i = 0; i < 64; ++i) {
    bool ok;
    // Read i takes its type from bits (i % 4) * 2 and up of `types`, so the pattern repeats every
    // four reads. For example, 0xE4 is binary 11 10 01 00 and gives unsigned, bool, double, long
    // long, then starts again.
    switch ((types >> (i % 4 * 2)) & 3) {
      case 0: { unsigned v; ok = reader.Read(v); break; }
      case 1: { bool v; ok = reader.Read(v); break; }
      case 2: { double v; ok = reader.Read(v); break; }
      default: { long long v; ok = reader.Read(v); break; }
    }
    // Checked after failed reads too: a failure may leave the position anywhere from the last
    // success to the end, but never behind it.
    Check(reader.Position() >= last && reader.Position() <= text.size(), "reader position");
    if (!ok) break;
    // Moves only after a success, so the next check compares against the last accepted value's
    // end.
    last = reader.Position();
  }
}

template <class T>
void WriteAndReadBack(T v) {
  // Text comes from the default converter, so this tests the pair the ini code writes and reads,
  // not an arbitrary format.
  str text = DefaultToStr().ToStr(v);
  T back{};
  size_t used = 0;
  bool read = FromStr(text, back, &used);
  // A NaN is only required to stay NaN, since its bits are not compared. Infinities must match
  // exactly, and finite values must come back within 1e-6.
  if constexpr (std::is_floating_point_v<T>) {
    Check(read && used == text.size(), "written float does not read back");
    if (std::isnan(v)) {
      Check(std::isnan(back), "NaN lost");
    } else if (std::isinf(v)) {
      Check(back == v, "infinity changed");
    } else {
      // The text is within 5e-7 of v, and v is a candidate for the nearest value to it.
      Check(std::fabs(static_cast<double>(back) - static_cast<double>(v)) <= 1e-6,
            "float moved by more than six decimals");
    }
  } else if constexpr (sizeof(T) == 1 && !std::is_same_v<T, bool>) {
    // Single-byte character types may fail to read when the value is 0; any other value must read
    // back equal.
    Check(back == v && (read || v == 0), "character does not read back");
  } else {
    // Integers and bool must consume the whole written text and come back unchanged.
    Check(read && used == text.size() && back == v, "integer does not read back");
  }
}

// Copies at most sizeof(T) leading input bytes; missing bytes stay zero, so empty input gives T{}.
template <class T>
T Take(const uint8_t* data, size_t size) {
  T v{};
  std::memcpy(&v, data, size < sizeof(T) ? size : sizeof(T));
  return v;
}

struct Snapshot {
  std::vector<str> sections;
  std::vector<std::vector<str>> lines;  // ReadSectionValues per section
  std::vector<std::vector<str>> values;  // ReadString of each key
};

// One `strs` list is reused for sections, section lines and keys. The default "\x01missing" keeps
// a listed key whose lookup fails distinct from one holding an empty value.
Snapshot Capture(CIniFile& ini) {
  Snapshot s;
  strs list;
  ini.ReadSections(list);
  s.sections = list.Items();
  for (const str& section : s.sections) {
    ini.ReadSectionValues(section, list);
    s.lines.push_back(list.Items());
    ini.ReadSection(section, list);
    std::vector<str> values;
    for (const str& key : list) {
      Check(ini.ValueExists(section, key), "listed key does not exist");
      values.push_back(ini.ReadString(section, key, "\x01missing"));
    }
    s.values.push_back(values);
  }
  return s;
}

bool Same(const Snapshot& a, const Snapshot& b) {
  return a.sections == b.sections && a.lines == b.lines && a.values == b.values;
}

// Written out and parsed again, the contents read the same, and the text is stable.
void CheckRoundTrip(CIniFile& ini) {
  // Checks the reparsed contents and also that writing the reparsed file again yields identical
  // bytes.
  std::string bytes = ini.ToBytes();
  CIniFile again;
  again.LoadFromBytes(bytes);
  Snapshot a = Capture(ini), b = Capture(again);
  Check(Same(a, b), "reparsed contents differ");
  Check(again.ToBytes() == bytes, "rewritten text is not stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);

  CIniFile ini;
  ini.LoadFromBytes(std::string(all));
  Snapshot first = Capture(ini);
  for (size_t s = 0; s < first.sections.size(); ++s) {
    const str& section = first.sections[s];
    strs keys;
    ini.ReadSection(section, keys);
    // At most 32 keys per section bound the work per input. `first.values[s][k]` lines up with
    // `keys[k]` because the ini is unchanged since Capture listed them in the same way.
    for (size_t k = 0; k < keys.size() && k < 32; ++k) {
      const str& value = first.values[s][k];
      ReadEveryType(value);
      ini.ReadInteger(section, keys[k], 0);
      ini.ReadBool(section, keys[k], false);
      ReadColor(ini, section, keys[k], 0);
      ParseFontStyle(value);
      // With no '_' the cut is npos, and substr then passes the whole key as the font prefix.
      size_t cut = keys[k].find('_');
      TFontDesc font;
      ReadFont(font, ini, section, keys[k].substr(0, cut));
    }
  }
  CheckRoundTrip(ini);

  // Changes made through the interface survive the round trip too. The input's first line
  // is split at tabs into section, key and value.
  std::string_view line = all.substr(0, all.find_first_of("\r\n"));
  // `t2` is only set when the line holds two tabs. For example, "a\tb\tc" gives t1 = 1 and t2 = 3,
  // so section "a", key "b" and value "c".
  size_t t1 = line.find('\t'), t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
  if (t2 != std::string_view::npos) {
    std::string_view section = line.substr(0, t1), key = line.substr(t1 + 1, t2 - t1 - 1),
                     value = line.substr(t2 + 1);
    // Saved so a refused write can be checked to have left the text byte for byte unchanged.
    std::string before = ini.ToBytes();
    if (ini.WriteString(section, key, value)) {
      Check(ini.ReadString(section, key, "\x01missing") == value, "written value not read");
      CIniFile again;
      again.LoadFromBytes(ini.ToBytes());
      Check(again.ReadString(section, key, "\x01missing") == value, "written value lost");
      ini.DeleteKey(section, key);
      Check(!ini.ValueExists(section, key), "deleted key still there");
    } else {
      Check(ini.ToBytes() == before, "refused write changed the contents");
    }
    // The value doubles as the font name, with fixed size, colour and bold style, so font writing
    // meets arbitrary names.
    TFontDesc font{str(value), 19, 0x123456, TFontDesc::kBold, 0};
    WriteFont(font, ini, section, key);
  }
  if (!first.sections.empty()) {
    // The last section listed before any change is removed; it may be the one just written to.
    ini.EraseSection(first.sections.back());
    Check(!ini.SectionExists(first.sections.back()), "erased section still there");
  }
  CheckRoundTrip(ini);

  // Value texts and numbers straight from the bytes.
  ReadEveryType(all);
  // The first byte also serves as the type pattern for the read sequence.
  ReadSequence(all, size ? data[0] : 0);
  WriteAndReadBack(Take<double>(data, size));
  WriteAndReadBack(Take<float>(data, size));
  WriteAndReadBack(Take<long long>(data, size));
  WriteAndReadBack(Take<unsigned long long>(data, size));
  WriteAndReadBack(Take<int>(data, size));
  WriteAndReadBack(Take<short>(data, size));
  WriteAndReadBack(Take<unsigned char>(data, size));
  WriteAndReadBack(Take<char>(data, size));
  // The bool comes from the low bit of the first byte, false for empty input.
  WriteAndReadBack(size > 0 && (data[0] & 1));

  // Any format text: either refused, or printf is given what it asks for.
  CToStrDefault conv;
  for (int slot = 0; slot < CToStrDefault::kSlotCount; ++slot) {
    // Each slot is offered at most the first 15 input bytes as a format; only accepted formats are
    // then used, with four argument types.
    if (conv.SetFormat(static_cast<CToStrDefault::Slot>(slot), all.substr(0, 15))) {
      conv.ToStr(Take<long long>(data, size));
      conv.ToStr(Take<unsigned long>(data, size));
      conv.ToStr(Take<double>(data, size));
      conv.ToStr(Take<char>(data, size));
    }
  }
  return 0;
}
