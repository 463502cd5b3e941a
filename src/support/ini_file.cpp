/*
 * Loads, queries and rewrites a Shift_JIS ini file held in memory. The constructor reads the whole
 * file into buffer_, and Parse splits it into a preamble and sections of entries. Keys and values
 * are string_views into buffer_, names_ or ownedValues_. Sections, and each section's keys, are
 * found through a CIndex open-addressing hash table over case-folded names. Reads call
 * ReloadIfChanged first; writes mark the object dirty and, depending on the options, update the
 * file at once or at destruction. ToBytes rebuilds the text with CR LF line breaks, leaving out
 * erased entries and sections.
 */
#include "support/ini_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/file_system.h"
#include "support/to_str.h"

namespace uchiko {
namespace {

// Both the stored time and each fresh time are masked, so write times that differ only in the low
// 16 bits count as equal and trigger no reload.
constexpr uint64_t kFileTimeMask = ~uint64_t{0xFFFF};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLead(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// Spaces and tabs off both ends. The right end is found by stepping characters, so that a
// lead byte followed by a blank (broken text) is never split from it.
std::string_view TrimName(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size() && IsBlank(s[begin])) ++begin;
  // When there is no trailing blank the trimmed-left view is returned at once; only a trailing
  // blank forces the character walk.
  if (begin == s.size() || !IsBlank(s.back())) return s.substr(begin);
  size_t end = begin;
  for (size_t i = begin; i < s.size();) {
    size_t next = (IsLead(s[i]) && i + 1 < s.size()) ? i + 2 : i + 1;
    // end moves past every two-byte character and every non-blank byte. So "ab  " ends at 2, while
    // a lead byte followed by a space keeps both bytes.
    if (next - i == 2 || !IsBlank(s[i])) end = next;
    i = next;
  }
  return s.substr(begin, end - begin);
}

// FNV-1a over the name with ASCII letters folded; both bytes of a two-byte character as
// they are (the second byte may look like a letter: "ア" is 0x83 0x41).
uint32_t FoldHash(std::string_view s) {
  // 2166136261 and 16777619 are the 32-bit FNV offset basis and prime.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    } else if (IsLeadByte(c) && i + 1 < s.size()) {
      // The lead byte is hashed here, and the trail byte is then hashed below without case
      // folding.
      h = (h ^ c) * 16777619u;
      c = static_cast<unsigned char>(s[++i]);
    }
    h = (h ^ c) * 16777619u;
  }
  return h;
}

// ExactHash is used for section names only when kExactSectionNames is set.
uint32_t ExactHash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Only single bytes are case-folded; a two-byte pair must match exactly. This is the same rule
// FoldHash hashes by, so names that SameName calls equal always hash alike.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

enum class LineKind { kBlank, kText, kHeader, kKey };

// What one line (without its line break) is. For a header `a` is the section name; for a key
// line `a` is the key and `b` the value.
LineKind ClassifyLine(std::string_view line, std::string_view* a, std::string_view* b) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return LineKind::kBlank;
  // A line whose first non-blank character is ';' is a comment, kept as text.
  if (line[i] == ';') return LineKind::kText;
  if (line[i] == '[') {
    // A header ends with "]" as its last character; "]" can also be a second byte (ゾ).
    size_t last = std::string_view::npos;
    bool lastIsByte = false;
    for (size_t j = i + 1; j < line.size();) {
      bool pair = IsLead(line[j]) && j + 1 < line.size();
      if (pair || !IsBlank(line[j])) {
        last = j;
        lastIsByte = !pair;
      }
      j += pair ? 2 : 1;
    }
    // A line such as "[a] x" has 'x' as its last character, so it is not a header and falls
    // through to the key check.
    if (last != std::string_view::npos && lastIsByte && line[last] == ']') {
      *a = TrimName(line.substr(i + 1, last - i - 1));
      return LineKind::kHeader;
    }
  }
  // The first '=' splits the key from the value, so a value may itself contain '='. The value is
  // kept untrimmed, blanks included.
  const void* eq = std::memchr(line.data(), '=', line.size());
  if (!eq) return LineKind::kText;
  size_t e = static_cast<size_t>(static_cast<const char*>(eq) - line.data());
  std::string_view key = TrimName(line.substr(0, e));
  // A line with a blank key, such as "=x", is kept as text.
  if (key.empty()) return LineKind::kText;
  *a = key;
  *b = line.substr(e + 1);
  return LineKind::kKey;
}

// A zero byte counts as a break, matching how Parse ends a line.
bool IsBreakByte(char c) { return c == '\r' || c == '\n' || c == '\0'; }

bool HasLineBreak(std::string_view s) {
  for (char c : s)
    if (IsBreakByte(c)) return true;
  return false;
}

// Whether the section header and the key line written for these would read back as they are.
bool Storable(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  std::string_view a, b;
  std::string header = "[" + std::string(section) + "]";
  // The check writes each line and reads it back. A key ";x" gives ";x=v", which reads as a
  // comment, and a key "a=b" reads back as key "a", so both are refused.
  if (ClassifyLine(header, &a, &b) != LineKind::kHeader || a != section) return false;
  std::string line = std::string(key) + "=" + std::string(value);
  return ClassifyLine(line, &a, &b) == LineKind::kKey && a == key && b == value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<int> ParseIniInteger(std::string_view s) {
  s = TrimBlanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true;
    s.remove_prefix(2);
  } else if (!s.empty() && s[0] == '$') {
    hex = true;
    s.remove_prefix(1);
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", is invalid.
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d = hex ? HexDigit(c) : ((c >= '0' && c <= '9') ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // The 32-bit cap is checked after each digit, so v can never overflow its 64 bits.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hex) {
    // Hexadecimal is a 32-bit pattern: "$FFFFFFFF" is -1.
    uint32_t u = static_cast<uint32_t>(v);
    // Negation wraps within 32 bits, so "-$1" gives the pattern 0xFFFFFFFF, which is -1.
    if (negative) u = 0u - u;
    return static_cast<int>(static_cast<int32_t>(u));
  }
  // Decimal accepts -2147483648 but not +2147483648.
  if (negative ? v > 2147483648ull : v > 2147483647ull) return std::nullopt;
  // Negating through int64 keeps 2147483648 from overflowing before the cast back.
  return negative ? static_cast<int>(-static_cast<int64_t>(v)) : static_cast<int>(v);
}

}  // namespace

// ---------------------------------------------------------------- index

template <class Same>
uint32_t CIniFile::CIndex::Find(uint32_t hash, Same same) const {
  // A table that has never had an insert finds nothing.
  if (slots_.empty()) return kNone;
  size_t mask = slots_.size() - 1;
  // This is linear probing. The mask works because capacity always starts at 16 and only doubles,
  // so it stays a power of two. Tombstones are skipped rather than ending the search, so entries
  // further along a probe chain stay reachable.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.index == kEmpty) return kNone;
    // The hash is compared first, so the name comparison in same runs only on likely matches.
    if (s.index != kTomb && s.hash == hash && same(s.index)) return s.index;
  }
}

template <class Same>
uint32_t CIniFile::CIndex::FindOrInsert(uint32_t hash, uint32_t index, Same same) {
  // Used plus tombstone slots are kept at or under half the table. With 16 slots and 8 used, the
  // next insert gives (8+1)*2=18>16, so the table grows until it is at least (8+1)*4=36, that is
  // to 64 slots. Capacity depends on used_ alone, so a table full of tombstones can also be
  // rebuilt smaller.
  if ((used_ + tombs_ + 1) * 2 > slots_.size()) {
    size_t capacity = 16;
    while (capacity < (used_ + 1) * 4) capacity *= 2;
    Rehash(capacity);
  }
  size_t mask = slots_.size() - 1;
  // The first tombstone seen is remembered and reused, but only after the probe reaches an empty
  // slot, which proves the name is absent.
  size_t tomb = SIZE_MAX;
  size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.index == kEmpty) break;
    if (s.index == kTomb) {
      if (tomb == SIZE_MAX) tomb = i;
    } else if (s.hash == hash && same(s.index)) {
      // An existing match is returned and nothing is inserted; kNone means the new index was
      // inserted.
      return s.index;
    }
  }
  if (tomb != SIZE_MAX) {
    i = tomb;
    --tombs_;
  }
  slots_[i] = {hash, index};
  ++used_;
  return kNone;
}

// Insert assumes the name is not already present: it probes only to the first empty or tombstone
// slot, with no comparison. Both callers run FindSection first.
void CIniFile::CIndex::Insert(uint32_t hash, uint32_t index) {
  if ((used_ + tombs_ + 1) * 2 > slots_.size()) {
    size_t capacity = 16;
    while (capacity < (used_ + 1) * 4) capacity *= 2;
    Rehash(capacity);
  }
  size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].index != kEmpty && slots_[i].index != kTomb) i = (i + 1) & mask;
  if (slots_[i].index == kTomb) --tombs_;
  slots_[i] = {hash, index};
  ++used_;
}

// Erase matches the stored index, not the name; the hash only chooses where the probe starts. The
// slot becomes a tombstone so that later slots in the chain stay reachable.
void CIniFile::CIndex::Erase(uint32_t hash, uint32_t index) {
  if (slots_.empty()) return;
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask; slots_[i].index != kEmpty; i = (i + 1) & mask) {
    if (slots_[i].index == index) {
      slots_[i].index = kTomb;
      --used_;
      ++tombs_;
      return;
    }
  }
}

void CIniFile::CIndex::Clear() {
  slots_.clear();
  used_ = tombs_ = 0;
}

// Rehash drops the tombstones and reinserts the live slots. The stored indexes into sections_ or
// entries are unchanged.
void CIniFile::CIndex::Rehash(size_t capacity) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{0, kEmpty});
  used_ = tombs_ = 0;
  size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (s.index == kEmpty || s.index == kTomb) continue;
    size_t i = s.hash & mask;
    while (slots_[i].index != kEmpty) i = (i + 1) & mask;
    slots_[i] = s;
    ++used_;
  }
}

// ---------------------------------------------------------------- loading and writing

CIniFile::CIniFile(std::string_view fileName, int options)
    : fileName_(fileName), options_(options) {
  // Without a file name the object works in memory only, and UpdateFile refuses to write.
  if (fileName_.empty()) return;
  // The time first: a change between the two is then seen by the next reload check.
  uint64_t time = LastWriteTime(fileName_) & kFileTimeMask;
  std::string data;
  if (ReadFile(fileName_, data)) {
    fileTime_ = time;
    LoadFromBytes(std::move(data));
  } else {
    // unreadable_ is set only when the file exists but could not be read, so UpdateFile will not
    // overwrite it. A missing file leaves unreadable_ false, so a later write creates the file.
    unreadable_ = FileExists(fileName_);
  }
}

CIniFile::~CIniFile() {
  // dirty_ stays set after a failed write, so the destructor tries once more.
  if ((options_ & (kWriteThrough | kWriteAtEnd)) && dirty_) UpdateFile();
}

void CIniFile::Clear() {
  // buffer_ is not touched here. LoadFromBytes replaces buffer_ only after this, so no view is
  // left pointing into the old buffer.
  preamble_ = Section{};
  sections_.clear();
  sectionIndex_.Clear();
  names_.clear();
  ownedValues_.clear();
}

void CIniFile::LoadFromBytes(std::string bytes) {
  Clear();
  buffer_ = std::move(bytes);
  dirty_ = false;
  unreadable_ = false;
  // Parse stores views into buffer_, so buffer_ must not change while those entries exist.
  Parse();
}

void CIniFile::Parse() {
  const char* p = buffer_.data();
  const char* end = p + buffer_.size();
  uint32_t current = kNone;  // the preamble until the first header
  while (p < end) {
    // A line ends at LF, CR, CR LF or a zero byte.
    const char* e = p + FindLineBreak(std::string_view(p, static_cast<size_t>(end - p)), 0);
    std::string_view line(p, static_cast<size_t>(e - p));
    // A CR LF pair is consumed as one break and any other break as one byte; for "a\r\nb", p moves
    // two bytes past "a".
    p = (e < end && *e == '\r' && e + 1 < end && e[1] == '\n') ? e + 2 : e + 1;

    std::string_view a, b;
    switch (ClassifyLine(line, &a, &b)) {
      case LineKind::kBlank:
        // The writer puts its own blank line between sections.
        break;
      case LineKind::kHeader: {
        // A repeated header continues the earlier section.
        current = FindSection(a);
        if (current == kNone) {
          AddSection(a);
          current = static_cast<uint32_t>(sections_.size() - 1);
        }
        break;
      }
      case LineKind::kKey:
        if (current != kNone) {
          AddEntry(sections_[current], a, b);
          break;
        }
        [[fallthrough]];  // a key before any section is kept as text
      case LineKind::kText: {
        Section& s = current == kNone ? preamble_ : sections_[current];
        Entry entry;
        // A text line is kept verbatim, leading blanks included, and is written back unchanged.
        entry.value = line;
        entry.kind = Kind::kText;
        s.entries.push_back(entry);
        break;
      }
    }
  }
}

std::string CIniFile::ToBytes() const {
  auto lineBytes = [](const Entry& e) -> size_t {
    if (e.kind == Kind::kErased) return 0;
    // The estimate per entry is key, '=', value and CR LF.
    return (e.kind == Kind::kKey ? e.key.size() + 1 : 0) + e.value.size() + 2;
  };
  size_t total = 0;
  for (const Entry& e : preamble_.entries) total += lineBytes(e);
  for (const Section& s : sections_) {
    if (s.erased) continue;
    // Six bytes cover "[", "]", the CR LF after the header and the CR LF of the blank line before
    // it; "[ab]" costs 2+6=8.
    total += s.name.size() + 6;
    for (const Entry& e : s.entries) total += lineBytes(e);
  }

  std::string out;
  out.reserve(total);
  bool first = true;
  auto writeEntries = [&out](const Section& s) {
    for (const Entry& e : s.entries) {
      if (e.kind == Kind::kErased) continue;
      if (e.kind == Kind::kKey) {
        out.append(e.key);
        out.push_back('=');
      }
      out.append(e.value);
      out.append("\r\n");
    }
  };
  // The preamble is written whole if any of its entries is not erased. Otherwise first stays true,
  // so no blank line comes before the first section.
  for (const Entry& e : preamble_.entries) {
    if (e.kind != Kind::kErased) {
      writeEntries(preamble_);
      first = false;
      break;
    }
  }
  for (const Section& s : sections_) {
    if (s.erased) continue;
    // A blank line goes between sections and after a non-empty preamble; it takes the place of the
    // blank lines that Parse dropped.
    if (!first) out.append("\r\n");
    first = false;
    out.push_back('[');
    out.append(s.name);
    out.append("]\r\n");
    writeEntries(s);
  }
  return out;
}

bool CIniFile::UpdateFile() {
  if (fileName_.empty()) {
    lastError_ = "the ini object has no file";
    return false;
  }
  if (unreadable_) {
    lastError_ = "the file could not be read, so it is not overwritten";
    return false;
  }
  std::string error;
  // The whole text is rebuilt on every update. On failure dirty_ stays set and lastError_ holds
  // the message.
  if (!WriteFileAtomic(fileName_, ToBytes(), &error)) {
    lastError_ = error.empty() ? str("write failed") : error;
    return false;
  }
  lastError_.clear();
  dirty_ = false;
  return true;
}

void CIniFile::ReloadIfChanged() {
  if (!(options_ & kReload) || fileName_.empty()) return;
  uint64_t time = LastWriteTime(fileName_) & kFileTimeMask;
  // Only a newer time reloads. LoadFromBytes replaces every entry and clears dirty_, so changes
  // not yet written are dropped.
  if (time <= fileTime_) return;
  std::string data;
  // A failed read leaves fileTime_ unchanged, so the next call tries again.
  if (!ReadFile(fileName_, data)) return;
  fileTime_ = time;
  LoadFromBytes(std::move(data));
}

void CIniFile::Changed() {
  dirty_ = true;
}

// ---------------------------------------------------------------- lookups

uint32_t CIniFile::SectionHash(std::string_view name) const {
  // Only section names follow kExactSectionNames; keys are always case-folded.
  return (options_ & kExactSectionNames) ? ExactHash(name) : FoldHash(name);
}

bool CIniFile::SectionEq(std::string_view a, std::string_view b) const {
  return (options_ & kExactSectionNames) ? a == b : SameName(a, b);
}

uint32_t CIniFile::FindSection(std::string_view name) const {
  // An erased section has been removed from sectionIndex_, so it is not found here.
  return sectionIndex_.Find(SectionHash(name), [&](uint32_t i) {
    return SectionEq(sections_[i].name, name);
  });
}

CIniFile::Section& CIniFile::AddSection(std::string_view name) {
  Section s;
  s.name = name;
  s.hash = SectionHash(name);
  sections_.push_back(std::move(s));
  // The index stored is the section's position in sections_. Erasing only marks a section, and no
  // code here removes one from the vector, so the positions stay valid.
  sectionIndex_.Insert(sections_.back().hash, static_cast<uint32_t>(sections_.size() - 1));
  return sections_.back();
}

void CIniFile::AddEntry(Section& s, std::string_view key, std::string_view value) {
  Entry e;
  e.key = key;
  e.value = value;
  e.hash = FoldHash(key);
  uint32_t index = static_cast<uint32_t>(s.entries.size());
  // The index keeps the first occurrence of a name. A later duplicate is still added to entries
  // but only flags the section, so lookups return the first.
  if (s.index.FindOrInsert(e.hash, index,
                           [&](uint32_t i) { return SameName(s.entries[i].key, key); }) != kNone)
    s.duplicates = true;
  s.entries.push_back(e);
}

const CIniFile::Entry* CIniFile::FindEntry(std::string_view section,
                                           std::string_view key) const {
  // Names are trimmed the same way parsing trims them, so " a " finds "[a]".
  uint32_t si = FindSection(TrimName(section));
  if (si == kNone) return nullptr;
  const Section& s = sections_[si];
  key = TrimName(key);
  uint32_t ei =
      s.index.Find(FoldHash(key), [&](uint32_t i) { return SameName(s.entries[i].key, key); });
  return ei == kNone ? nullptr : &s.entries[ei];
}

std::string_view CIniFile::Keep(std::string_view name) {
  names_.emplace_back(name);
  return names_.back();
}

// ---------------------------------------------------------------- operations

str CIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
  ReloadIfChanged();
  const Entry* e = FindEntry(section, key);
  return e ? str(e->value) : str(def);
}

bool CIniFile::WriteString(std::string_view section, std::string_view key,
                           std::string_view value) {
  section = TrimName(section);
  key = TrimName(key);
  if (!Storable(section, key, value)) return false;

  uint32_t si = FindSection(section);
  if (si == kNone) {
    // Keep copies the caller's name into names_, because the new section stores only a view.
    AddSection(Keep(section));
    si = static_cast<uint32_t>(sections_.size() - 1);
  }
  Section& s = sections_[si];
  uint32_t hash = FoldHash(key);
  uint32_t ei = s.index.Find(hash, [&](uint32_t i) { return SameName(s.entries[i].key, key); });
  Entry* e;
  if (ei == kNone) {
    AddEntry(s, Keep(key), std::string_view());
    e = &s.entries.back();
  } else {
    e = &s.entries[ei];
    // Writing the same value again changes nothing: it neither marks the object dirty nor writes
    // through.
    if (e->value == value) return true;
  }
  // Each written entry owns one string that later writes reuse, so rewriting a value in a
  // loop does not pile up copies.
  if (e->owned == kNone) {
    e->owned = static_cast<uint32_t>(ownedValues_.size());
    ownedValues_.emplace_back(value);
  } else {
    ownedValues_[e->owned].assign(value.data(), value.size());
  }
  // The view is refreshed after every assign, because assign may move the string's characters.
  e->value = ownedValues_[e->owned];
  Changed();
  // Under write-through the result is UpdateFile's, so a failed file write returns false even
  // though memory already holds the new value.
  if (options_ & kWriteThrough) return UpdateFile();
  return true;
}

int CIniFile::ReadInteger(std::string_view section, std::string_view key, int def) {
  ReloadIfChanged();
  const Entry* e = FindEntry(section, key);
  if (!e) return def;
  // Text that does not parse gives def: "12x" gives def, while "$10" gives 16.
  return ParseIniInteger(e->value).value_or(def);
}

bool CIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  char text[16];
  // Sixteen bytes hold the longest int, "-2147483648", plus its terminator.
  std::snprintf(text, sizeof(text), "%d", value);
  return WriteString(section, key, text);
}

bool CIniFile::ReadBool(std::string_view section, std::string_view key, bool def) {
  ReloadIfChanged();
  const Entry* e = FindEntry(section, key);
  if (!e || e->value.empty()) return def;
  // v starts false, and that is what is returned unless FromStr sets it.
  bool v = false;
  FromStr(e->value, v);
  return v;
}

bool CIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, DefaultToStr().ToStr(value));
}

void CIniFile::ReadSection(std::string_view section, strs& list) {
  ReloadIfChanged();
  list.Clear();
  uint32_t si = FindSection(TrimName(section));
  if (si == kNone) return;
  // Only key entries are listed, in file order, duplicates included.
  for (const Entry& e : sections_[si].entries)
    if (e.kind == Kind::kKey) list.Add(str(e.key));
}

void CIniFile::ReadSections(strs& list) {
  ReloadIfChanged();
  list.Clear();
  // Erased sections stay in sections_ and are skipped here.
  for (const Section& s : sections_)
    if (!s.erased) list.Add(str(s.name));
}

void CIniFile::ReadSectionValues(std::string_view section, strs& list) {
  ReloadIfChanged();
  list.Clear();
  uint32_t si = FindSection(TrimName(section));
  if (si == kNone) return;
  for (const Entry& e : sections_[si].entries) {
    if (e.kind != Kind::kKey) continue;
    str line;
    line.reserve(e.key.size() + 1 + e.value.size());
    line.append(e.key).append("=").append(e.value);
    list.Add(std::move(line));
  }
}

bool CIniFile::SectionExists(std::string_view section) {
  ReloadIfChanged();
  return FindSection(TrimName(section)) != kNone;
}

bool CIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

void CIniFile::EraseSection(std::string_view section) {
  uint32_t si = FindSection(TrimName(section));
  if (si == kNone) return;
  Section& s = sections_[si];
  // The section stays in sections_, marked erased, so other sections keep their indexes. A later
  // write to the same name adds a new section at the end.
  sectionIndex_.Erase(s.hash, si);
  s.erased = true;
  s.entries = {};
  s.index.Clear();
  Changed();
  if (options_ & kWriteThrough) UpdateFile();
}

void CIniFile::DeleteKey(std::string_view section, std::string_view key) {
  uint32_t si = FindSection(TrimName(section));
  if (si == kNone) return;
  Section& s = sections_[si];
  key = TrimName(key);
  uint32_t hash = FoldHash(key);
  uint32_t ei = s.index.Find(hash, [&](uint32_t i) { return SameName(s.entries[i].key, key); });
  if (ei == kNone) return;
  // Only the first occurrence is in the index. Later duplicates were never inserted, so they only
  // need marking as erased.
  s.index.Erase(hash, ei);
  s.entries[ei].kind = Kind::kErased;
  // The scan runs only for sections flagged with duplicates, and it starts after ei because the
  // index held the first occurrence.
  if (s.duplicates) {
    for (size_t i = ei + 1; i < s.entries.size(); ++i) {
      Entry& e = s.entries[i];
      if (e.kind == Kind::kKey && e.hash == hash && SameName(e.key, key)) e.kind = Kind::kErased;
    }
  }
  Changed();
  if (options_ & kWriteThrough) UpdateFile();
}

// ---------------------------------------------------------------- colours and fonts

uint32_t ReadColor(CIniFile& ini, std::string_view section, std::string_view key,
                   uint32_t def) {
  str text = ini.ReadString(section, key, "");
  std::string_view t = TrimBlanks(text);
  // The text holds up to 8 hex digits, read as 0xRRGGBB with any higher byte ignored.
  if (t.empty() || t.size() > 8) return def;
  uint32_t v = 0;
  for (char c : t) {
    int d = HexDigit(c);
    if (d < 0) return def;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  uint32_t red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
  // Red and blue change places: "ff8000" gives red 0xFF and green 0x80, so the result is 0x0080FF.
  return red | (green << 8) | (blue << 16);
}

bool WriteColor(CIniFile& ini, std::string_view section, std::string_view key,
                uint32_t color) {
  char text[8];
  // Bytes are printed from the low byte up, so 0x0080FF is written as "ff8000"; six digits and the
  // terminator fit in the 8 bytes.
  std::snprintf(text, sizeof(text), "%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return ini.WriteString(section, key, text);
}

namespace {

struct StyleName {
  const char* name;
  unsigned bit;
};
constexpr StyleName kStyleNames[] = {
    {"Bold", TFontDesc::kBold},
    {"Italic", TFontDesc::kItalic},
    {"Underline", TFontDesc::kUnderline},
    {"StrikeOut", TFontDesc::kStrikeOut},
};

// The default style text of ReadFont: "Bold,Italic".
str StyleList(unsigned style) {
  str text;
  for (const StyleName& s : kStyleNames) {
    if (!(style & s.bit)) continue;
    if (!text.empty()) text += ',';
    text += s.name;
  }
  return text;
}

// The written form: every name followed by ", ".
str StyleText(unsigned style) {
  str text;
  for (const StyleName& s : kStyleNames)
    if (style & s.bit) text.append(s.name).append(", ");
  return text;
}

bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Names may be quoted or bare and are separated by commas or blanks. They are matched
// case-insensitively through SameName, and unknown names are ignored; "bold, \"Italic\"" gives
// kBold|kItalic.
unsigned ParseFontStyle(std::string_view text) {
  unsigned style = 0;
  auto take = [&style](std::string_view name) {
    for (const StyleName& s : kStyleNames)
      if (SameName(name, s.name)) style |= s.bit;
  };
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && IsSpaceOrControl(text[i])) ++i;
  };
  skipSpace();
  while (i < text.size()) {
    if (text[i] == '"') {
      // "" inside quotes is one quote character.
      str name;
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            name += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        name += text[i++];
      }
      take(name);
    } else {
      size_t start = i;
      while (i < text.size() && text[i] != ',' && !IsSpaceOrControl(text[i])) ++i;
      take(text.substr(start, i - start));
    }
    skipSpace();
    if (i < text.size() && text[i] == ',') {
      ++i;
      skipSpace();
    }
  }
  return style;
}

void ReadFont(TFontDesc& font, CIniFile& ini, std::string_view section, std::string_view prefix) {
  str p(prefix);
  // Each read falls back to the font's current field, so missing keys leave the font unchanged.
  // The style default is passed as StyleList text and parses back to the same bits.
  font.name = ini.ReadString(section, p + "_name", font.name);
  font.size = ini.ReadInteger(section, p + "_size", font.size);
  // charset is set to 1 on both read and write, whatever it held before.
  font.charset = 1;
  font.color = ReadColor(ini, section, p + "_color", font.color);
  font.style = ParseFontStyle(ini.ReadString(section, p + "_style", StyleList(font.style)));
}

bool WriteFont(TFontDesc& font, CIniFile& ini, std::string_view section, std::string_view prefix) {
  str p(prefix);
  bool ok = ini.WriteString(section, p + "_name", font.name);
  // Every write is attempted even after an earlier one fails; ok ends false if any of them failed.
  ok = ini.WriteInteger(section, p + "_size", font.size) && ok;
  font.charset = 1;
  ok = WriteColor(ini, section, p + "_color", font.color) && ok;
  ok = ini.WriteString(section, p + "_style", StyleText(font.style)) && ok;
  return ok;
}

}  // namespace uchiko
