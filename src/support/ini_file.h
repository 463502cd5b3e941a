// Ini files held in memory: the settings file and the record store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace uchiko {

// An ini file loaded whole into memory. Section and key names compare ignoring the case of
// ASCII letters (never touching the second byte of a two-byte character) and are trimmed of
// spaces and tabs; sections and keys keep their order; a value is everything after the first
// "=". Lines before the first section, comment lines (";") and other lines without "=" are
// kept and written back. Of duplicate keys the first is read and all are written back.
// Files are written with CR LF line ends and a blank line between sections.
//
// Lookups go through a hash index per section; loaded names and values point into the file's
// bytes, so loading a large file allocates little.
class CIniFile {
public:
  enum Option : int {
    kWriteThrough = 1,  // write the file after every change and at destruction
    kReload = 2,        // before every read, reload the file when it changed on disk
    kWriteAtEnd = 8,    // write the file at destruction
    // Section names compare byte for byte: for sections named by file paths on a file system
    // where letter case tells files apart. Keys still ignore case.
    kExactSectionNames = 16,
  };

  // Reads the file at the program path `fileName` (a missing file reads as empty). An empty
  // name makes a file-less object whose contents come from LoadFromBytes.
  explicit CIniFile(std::string_view fileName = {}, int options = 0);
  // Writes the file when an option asks for it and something changed since the last write.
  ~CIniFile();
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  const str& FileName() const { return fileName_; }
  int Options() const { return options_; }
  // Last-write time when the file was last read, lowest 16 bits cleared; 0 if it was missing.
  uint64_t FileTime() const { return fileTime_; }

  // Replaces the contents with the ini text `bytes`; the file load goes through here too.
  void LoadFromBytes(std::string bytes);
  // The text UpdateFile writes.
  std::string ToBytes() const;

  str ReadString(std::string_view section, std::string_view key, std::string_view def);
  // False when the names or the value could not be written to the file and read back as
  // they are (a line break, a key with "=" or starting with "[" or ";", an empty key), or
  // when the write-through write failed.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Decimal, or hexadecimal after "0x", "0X" or "$" (an optional sign first); anything else,
  // or a number outside int, gives `def`.
  int ReadInteger(std::string_view section, std::string_view key, int def);
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  // A missing or empty value gives `def`; otherwise the bool reader's value ("1", "True"...).
  bool ReadBool(std::string_view section, std::string_view key, bool def);
  bool WriteBool(std::string_view section, std::string_view key, bool value);

  // The key names of a section, the section names, and a section's "key=value" lines. Each
  // clears `list` first.
  void ReadSection(std::string_view section, strs& list);
  void ReadSections(strs& list);
  void ReadSectionValues(std::string_view section, strs& list);

  bool SectionExists(std::string_view section);
  // No reload check.
  bool ValueExists(std::string_view section, std::string_view key) const;

  void EraseSection(std::string_view section);
  // Removes every line of the key, duplicates included.
  void DeleteKey(std::string_view section, std::string_view key);

  // Writes the whole contents through WriteFileAtomic. False (the old file untouched) when
  // the write fails, when the object has no file name, or when the file existed but could not
  // be read, so that writing would have thrown its contents away.
  bool UpdateFile();
  // Why the last write failed.
  const str& LastError() const { return lastError_; }

private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // Open addressing over (hash, index) pairs; the first of equal names is indexed.
  class CIndex {
  public:
    template <class Same>
    uint32_t Find(uint32_t hash, Same same) const;
    // The entry already stored under an equal name, or kNone after storing `index`.
    template <class Same>
    uint32_t FindOrInsert(uint32_t hash, uint32_t index, Same same);
    void Insert(uint32_t hash, uint32_t index);
    void Erase(uint32_t hash, uint32_t index);
    void Clear();

  private:
    struct Slot {
      uint32_t hash;
      uint32_t index;  // kEmpty, kTomb or an entry index
    };
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kTomb = 0xFFFFFFFEu;
    void Rehash(size_t capacity);
    std::vector<Slot> slots_;
    size_t used_ = 0;
    size_t tombs_ = 0;
  };

  enum class Kind : uint8_t { kKey, kText, kErased };
  struct Entry {
    std::string_view key;    // trimmed key; empty for kText
    std::string_view value;  // the value, or the whole line for kText
    uint32_t hash = 0;
    uint32_t owned = kNone;  // slot in ownedValues_ once the value was written
    Kind kind = Kind::kKey;
  };
  struct Section {
    std::string_view name;
    uint32_t hash = 0;
    bool erased = false;
    bool duplicates = false;  // some key occurs twice
    std::vector<Entry> entries;
    CIndex index;
  };

  void Clear();
  void Parse();
  void ReloadIfChanged();
  void Changed();
  uint32_t FindSection(std::string_view name) const;
  Section& AddSection(std::string_view name);
  const Entry* FindEntry(std::string_view section, std::string_view key) const;
  void AddEntry(Section& s, std::string_view key, std::string_view value);
  std::string_view Keep(std::string_view name);

  str fileName_;
  int options_ = 0;
  uint32_t SectionHash(std::string_view name) const;
  bool SectionEq(std::string_view a, std::string_view b) const;
  uint64_t fileTime_ = 0;
  bool dirty_ = false;
  bool unreadable_ = false;
  str lastError_;

  std::string buffer_;                 // the loaded file; loaded names and values point here
  std::deque<std::string> names_;      // names added later (a deque keeps them in place)
  std::deque<std::string> ownedValues_;  // values written after loading, one per entry
  Section preamble_;                   // lines before the first section
  std::vector<Section> sections_;
  CIndex sectionIndex_;
};

// Colours are platform values 0x00BBGGRR, written "rrggbb" in lower case. A missing or empty
// value, or one that is not 1 to 8 hex digits, gives `def`.
uint32_t ReadColor(CIniFile& ini, std::string_view section, std::string_view key, uint32_t def);
bool WriteColor(CIniFile& ini, std::string_view section, std::string_view key, uint32_t color);

// A font as the settings keep it.
struct TFontDesc {
  enum Style : unsigned {
    kBold = 1,
    kItalic = 2,
    kUnderline = 4,
    kStrikeOut = 8,
  };
  str name;
  int size = 0;
  uint32_t color = 0;  // 0x00BBGGRR
  unsigned style = 0;  // Style bits
  int charset = 1;

  friend bool operator==(const TFontDesc&, const TFontDesc&) = default;
};

// Keys prefix + "_name", "_size", "_color", "_style"; missing keys keep the font's current
// values. Both set the character set to 1.
void ReadFont(TFontDesc& font, CIniFile& ini, std::string_view section, std::string_view prefix);
// The style is written as every style name that is on followed by ", " ("Bold, Italic, ").
bool WriteFont(TFontDesc& font, CIniFile& ini, std::string_view section, std::string_view prefix);

// The style names of a font style text: split at commas, where blanks and control characters
// around names are skipped and also end a name, and a name in double quotes may hold them.
unsigned ParseFontStyle(std::string_view text);

}  // namespace uchiko
