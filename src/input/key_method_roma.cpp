#include "input/key_method_roma.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace uchiko {

// The tables of one loaded file, shared by copies of the method.
struct CKeyMethodRoma::TTables {
  Table table;
  Spellings spellings;

  // Which combinations a followed entry refuses, by the first byte of what follows: those
  // whose beginning is (or begins) the spelling of another entry.
  struct TFollow {
    bool rejectAll = false;        // another spelling is a beginning of this one
    std::bitset<256> rejectByte;   // another spelling continues this one with that byte
  };
  std::vector<TFollow> follow;     // by TRomval::order
  std::bitset<256> doubledBlocked; // c that is no consonant letter, or cc begins a spelling
  size_t maxKanaChars = 1;
};

namespace {

using TFollow = CKeyMethodRoma::TTables::TFollow;

constexpr std::string_view kSmallTsu = "\x82\xC1";        // っ
constexpr std::string_view kVu = "\x83\x94";              // ヴ
constexpr std::string_view kU = "\x82\xA4";               // う
constexpr std::string_view kVoicedMark = "\x81\x4A";      // ゛
constexpr std::string_view kFollowMark = "\x81\x66";      // ’

// っ is typed by doubling a consonant letter, in either case as typed letters are folded. A
// vowel, n, a digit or a punctuation key typed twice is just that key twice.
bool Doubles(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  return c >= 'a' && c <= 'z' && std::string_view("aiueon").find(static_cast<char>(c)) ==
                                     std::string_view::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// ヴ written as う゛, character by character (a byte pair that straddles two characters is
// not a ヴ).
str SpellVu(std::string_view s) {
  str out;
  out.reserve(s.size() + 4);
  for (size_t i = 0; i < s.size();) {
    size_t next = NextCharIndex(s, i);
    std::string_view ch = s.substr(i, next - i);
    if (ch == kVu) {
      out += kU;
      out += kVoicedMark;
    } else {
      out += ch;
    }
    i = next;
  }
  return out;
}

// The expected text as the matcher reads it: folded to hiragana, each ヴ written as う゛ so that
// the table's spellings of う゛ type it, with the number of characters of the expected text
// before every character position. A position between the う and the ゛ of a ヴ completes
// nothing: a spelling that ends there goes on with the spellings of the ゛.
struct TMatchText {
  str bytes;
  std::vector<uint32_t> start;  // byte offset of each character, then the end
  std::vector<int> original;    // per position; -1 inside a ヴ

  size_t Chars() const { return start.size() - 1; }
  std::string_view Head(size_t pos, size_t n) const {
    return std::string_view(bytes).substr(start[pos], start[pos + n] - start[pos]);
  }
  unsigned char FirstByte(size_t pos) const { return static_cast<unsigned char>(bytes[start[pos]]); }
  bool Boundary(size_t pos) const { return original[pos] >= 0; }
};

TMatchText Prepare(std::string_view expected, size_t maxChars) {
  str folded = ToHiragana(SubChars(expected, 0, maxChars));
  TMatchText t;
  t.bytes.reserve(folded.size() + 8);
  t.start.reserve(maxChars + 2);
  t.original.reserve(maxChars + 2);
  int count = 0;
  t.original.push_back(0);
  for (size_t i = 0; i < folded.size();) {
    size_t next = NextCharIndex(folded, i);
    std::string_view ch = std::string_view(folded).substr(i, next - i);
    ++count;
    if (ch == kVu) {
      t.start.push_back(static_cast<uint32_t>(t.bytes.size()));
      t.bytes += kU;
      t.original.push_back(-1);
      t.start.push_back(static_cast<uint32_t>(t.bytes.size()));
      t.bytes += kVoicedMark;
    } else {
      t.start.push_back(static_cast<uint32_t>(t.bytes.size()));
      t.bytes += ch;
    }
    t.original.push_back(count);
    i = next;
  }
  t.start.push_back(static_cast<uint32_t>(t.bytes.size()));
  return t;
}

// The judgement's scan over the candidates without building them. Candidates are walked in
// their order but only along spellings that agree with the typed letters, and every partial
// result depends only on (character position, typed letters already spent), so it is kept:
// a judgement costs at most (characters + 1) x (typed letters + 1) steps, whatever chains of
// ん and っ the look-ahead holds.
class CSpellingSearch {
public:
  using TTables = CKeyMethodRoma::TTables;

  CSpellingSearch(const TTables& t, const TMatchText& text, std::string_view typed)
      : t_(t), text_(text), typed_(typed), width_(typed.size() + 1),
        first_(text.Chars() + 1), firstDone_(text.Chars() + 1, 0),
        solve_((text.Chars() + 1) * width_), solveDone_((text.Chars() + 1) * width_, 0) {}

  CKeyMethodRoma::TSpellingMatch Run() {
    TResult r = Solve(0, 0);
    CKeyMethodRoma::TSpellingMatch m;
    m.count = r.end >= 0 ? text_.original[r.end] : -1;
    m.pending = r.pending;
    return m;
  }

private:
  // What the candidates at a position look like when nothing more needs to agree: the first
  // bytes of their spellings and the end of the first one spelled with nothing.
  struct TFirst {
    std::bitset<256> bytes;
    int emptyEnd = -1;
  };
  struct TResult {
    int end = -1;          // end position of the first candidate spelled exactly as wanted
    bool pending = false;  // some candidate begins with it
  };

  // Calls fn(n, entry) for the entries of the kana heads at `pos` in candidate order, and
  // fn(1, null) for the doubled consonant of a leading っ, until fn returns true.
  template <class Fn>
  void ForEachEntry(size_t pos, Fn&& fn) {
    size_t most = std::min(t_.maxKanaChars, text_.Chars() - pos);
    for (size_t n = 1; n <= most; ++n) {
      auto [from, to] = t_.table.equal_range(text_.Head(pos, n));
      for (auto it = from; it != to; ++it)
        if (fn(n, &it->second)) return;
      if (n == 1 && text_.Head(pos, 1) == kSmallTsu && fn(1, nullptr)) return;
    }
  }

  const TFirst& First(size_t pos) {
    TFirst& f = first_[pos];
    if (firstDone_[pos]) return f;
    firstDone_[pos] = 1;
    if (pos == text_.Chars()) return f;
    if (!IsLeadByte(text_.FirstByte(pos))) {
      f.bytes.set(text_.FirstByte(pos));
      return f;
    }
    TFirst acc;
    ForEachEntry(pos, [&](size_t n, const CKeyMethodRoma::TRomval* entry) {
      if (!entry) {  // doubled consonant: the first byte of what follows, once more
        acc.bytes |= First(pos + 1).bytes & ~t_.doubledBlocked;
        return false;
      }
      const CKeyMethodRoma::TRomval& e = *entry;
      size_t end = pos + n;
      const str& r = e.romaji;
      if (!e.followed && text_.Boundary(end)) {
        if (!r.empty()) {
          acc.bytes.set(static_cast<unsigned char>(r[0]));
        } else if (acc.emptyEnd < 0) {
          acc.emptyEnd = static_cast<int>(end);
        }
        return false;
      }
      const TFollow* follow = e.followed ? &t_.follow[e.order] : nullptr;
      if (follow && follow->rejectAll) return false;
      const TFirst& sub = First(end);
      std::bitset<256> accepted = follow ? sub.bytes & ~follow->rejectByte : sub.bytes;
      bool empty = sub.emptyEnd >= 0;
      if (!r.empty()) {
        if (accepted.any() || empty) acc.bytes.set(static_cast<unsigned char>(r[0]));
      } else {
        acc.bytes |= accepted;
        if (empty && acc.emptyEnd < 0) acc.emptyEnd = sub.emptyEnd;
      }
      return false;
    });
    f = acc;
    return f;
  }

  // Candidates at `pos` compared with the typed letters from `spent` on.
  TResult Solve(size_t pos, size_t spent) {
    size_t key = pos * width_ + spent;
    if (solveDone_[key]) return solve_[key];
    TResult res = Compute(pos, spent);
    solveDone_[key] = 1;
    solve_[key] = res;
    return res;
  }

  TResult Compute(size_t pos, size_t spent) {
    TResult res;
    if (pos == text_.Chars()) return res;
    if (spent == typed_.size()) {
      const TFirst& f = First(pos);
      res.end = f.emptyEnd;
      res.pending = f.bytes.any() || f.emptyEnd >= 0;
      return res;
    }
    std::string_view rest = typed_.substr(spent);
    if (!IsLeadByte(text_.FirstByte(pos))) {
      if (rest.size() == 1 && static_cast<unsigned char>(rest[0]) == text_.FirstByte(pos))
        res = {static_cast<int>(pos + 1), true};
      return res;
    }
    ForEachEntry(pos, [&](size_t n, const CKeyMethodRoma::TRomval* entry) {
      if (!entry) return Doubled(pos, spent, res);
      const CKeyMethodRoma::TRomval& e = *entry;
      size_t end = pos + n;
      if (!e.followed && text_.Boundary(end)) {
        if (e.romaji == rest) {
          res = {static_cast<int>(end), true};
          return true;
        }
        if (StartsWith(e.romaji, rest)) res.pending = true;
        return false;
      }
      return Combined(end, e.romaji, e.followed ? &t_.follow[e.order] : nullptr, spent, res);
    });
    return res;
  }

  // A spelling that goes on with the candidates at `sub`; `follow` filters them, null takes
  // them all. True when a match was found (then in `res`).
  bool Combined(size_t sub, std::string_view r, const TFollow* follow, size_t spent, TResult& res) {
    if (follow && follow->rejectAll) return false;
    std::string_view rest = typed_.substr(spent);
    if (r.size() >= rest.size()) {
      if (!StartsWith(r, rest)) return false;
      const TFirst& f = First(sub);
      if (r.size() == rest.size() && f.emptyEnd >= 0) {
        res = {f.emptyEnd, true};
        return true;
      }
      bool any = f.emptyEnd >= 0 || (follow ? (f.bytes & ~follow->rejectByte).any() : f.bytes.any());
      if (any) res.pending = true;
      return false;
    }
    if (!StartsWith(rest, r)) return false;
    if (follow && follow->rejectByte[static_cast<unsigned char>(rest[r.size()])]) return false;
    TResult s = Solve(sub, spent + r.size());
    if (s.end >= 0) {
      res = {s.end, true};
      return true;
    }
    if (s.pending) res.pending = true;
    return false;
  }

  // っ typed by doubling the first letter of what follows, when it is a consonant.
  bool Doubled(size_t pos, size_t spent, TResult& res) {
    std::string_view rest = typed_.substr(spent);
    unsigned char c = static_cast<unsigned char>(rest[0]);
    if (t_.doubledBlocked[c]) return false;
    if (rest.size() == 1) {
      if (First(pos + 1).bytes[c]) res.pending = true;
      return false;
    }
    if (static_cast<unsigned char>(rest[1]) != c) return false;
    TResult s = Solve(pos + 1, spent + 1);
    if (s.end >= 0) {
      res = {s.end, true};
      return true;
    }
    if (s.pending) res.pending = true;
    return false;
  }

  const TTables& t_;
  const TMatchText& text_;
  std::string_view typed_;
  size_t width_;
  std::vector<TFirst> first_;
  std::vector<uint8_t> firstDone_;
  std::vector<TResult> solve_;
  std::vector<uint8_t> solveDone_;
};

// The literal candidate list, kept per position (each position's list is built once).
class CCandidateLists {
public:
  using TTables = CKeyMethodRoma::TTables;
  struct TCand {
    size_t end;
    str spelling;
  };

  CCandidateLists(const TTables& t, const TMatchText& text, size_t limit)
      : t_(t), text_(text), limit_(limit), lists_(text.Chars() + 1) {}

  const std::vector<TCand>& List(size_t pos) {
    if (lists_[pos]) return *lists_[pos];
    std::vector<TCand> out;
    if (pos < text_.Chars()) {
      if (!IsLeadByte(text_.FirstByte(pos))) {
        out.push_back({pos + 1, str(1, static_cast<char>(text_.FirstByte(pos)))});
      } else {
        size_t most = std::min(t_.maxKanaChars, text_.Chars() - pos);
        for (size_t n = 1; n <= most; ++n) {
          auto [from, to] = t_.table.equal_range(text_.Head(pos, n));
          for (auto it = from; it != to; ++it) {
            const CKeyMethodRoma::TRomval& e = it->second;
            size_t end = pos + n;
            if (!e.followed && text_.Boundary(end)) {
              Add(out, {end, e.romaji});
              continue;
            }
            for (const TCand& s : List(end)) {
              str spelling = e.romaji + s.spelling;
              if (e.followed && Rejected(e, spelling)) continue;
              Add(out, {s.end, spelling});
            }
          }
          if (n == 1 && text_.Head(pos, 1) == kSmallTsu) {
            for (const TCand& s : List(pos + 1)) {
              if (s.spelling.empty()) continue;  // nothing to double
              char c = s.spelling[0];
              if (DoubledBlocked(c)) continue;
              Add(out, {s.end, c + s.spelling});
            }
          }
        }
      }
    }
    lists_[pos] = std::move(out);
    return *lists_[pos];
  }

  bool truncated = false;

private:
  void Add(std::vector<TCand>& out, TCand c) {
    if (out.size() >= limit_) {
      truncated = true;
      return;
    }
    out.push_back(std::move(c));
  }

  // The combination is refused when another entry's spelling and the probe (the followed
  // spelling plus one letter) begin alike over the shorter of the two.
  bool Rejected(const CKeyMethodRoma::TRomval& self, std::string_view spelling) const {
    size_t len = self.romaji.size() + 1;
    std::string_view probe = spelling.substr(0, len);
    for (const auto& [kana, e] : t_.table) {
      if (&e == &self) continue;
      size_t u = std::min(e.romaji.size(), len);
      // A probe shorter than u ends before the other spelling does: they differ.
      if (probe.size() >= u && std::string_view(e.romaji).substr(0, u) == probe.substr(0, u))
        return true;
    }
    return false;
  }

  bool DoubledBlocked(char c) const {
    if (!Doubles(static_cast<unsigned char>(c))) return true;
    for (const auto& [kana, e] : t_.table)
      if (e.romaji.size() >= 2 && e.romaji[0] == c && e.romaji[1] == c) return true;
    return false;
  }

  const TTables& t_;
  const TMatchText& text_;
  size_t limit_;
  std::vector<std::optional<std::vector<TCand>>> lists_;
};

const CKeyMethodRoma::Table& EmptyTable() {
  static const CKeyMethodRoma::Table table;
  return table;
}

const CKeyMethodRoma::Spellings& EmptySpellings() {
  static const CKeyMethodRoma::Spellings spellings;
  return spellings;
}

void Derive(CKeyMethodRoma::TTables& t, uint32_t entries) {
  t.follow.assign(entries, {});
  for (unsigned c = 0; c < 256; ++c)
    if (!Doubles(static_cast<unsigned char>(c))) t.doubledBlocked.set(c);
  std::vector<const CKeyMethodRoma::TRomval*> all;
  all.reserve(entries);
  for (const auto& [kana, e] : t.table) {
    all.push_back(&e);
    t.maxKanaChars = std::max(t.maxKanaChars, CharCount(kana));
    if (e.romaji.size() >= 2 && e.romaji[0] == e.romaji[1])
      t.doubledBlocked.set(static_cast<unsigned char>(e.romaji[0]));
  }
  for (const CKeyMethodRoma::TRomval* self : all) {
    if (!self->followed) continue;
    TFollow& f = t.follow[self->order];
    const str& r = self->romaji;
    for (const CKeyMethodRoma::TRomval* other : all) {
      if (other == self) continue;
      const str& o = other->romaji;
      if (o.size() <= r.size()) {
        if (StartsWith(r, o)) f.rejectAll = true;
      } else if (StartsWith(o, r)) {
        f.rejectByte.set(static_cast<unsigned char>(o[r.size()]));
      }
    }
  }
}

}  // namespace

strs SplitTableFields(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  strs fields;
  size_t i = 0, n = line.size();
  for (;;) {
    while (i < n && static_cast<unsigned char>(line[i]) <= 32) ++i;
    if (i >= n) break;
    if (line[i] == '"') {
      ++i;
      str field;
      bool closed = false;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        size_t next = NextCharIndex(line, i);
        field.append(line.substr(i, next - i));
        i = next;
      }
      // An unclosed quote loses the last byte of the line, as the delimited-text reader does.
      if (!closed && !field.empty()) field.pop_back();
      fields.Add(std::move(field));
    } else {
      size_t from = i;
      while (i < n && static_cast<unsigned char>(line[i]) > 32) i = NextCharIndex(line, i);
      fields.Add(str(line.substr(from, i - from)));
    }
  }
  return fields;
}

bool CKeyMethodRoma::Load(const strs& lines) {
  auto t = std::make_shared<TTables>();
  uint32_t order = 0;
  for (const str& line : lines) {
    if (line.empty() || line[0] == '\t') continue;
    strs fields = SplitTableFields(line);
    if (fields.size() < 2) continue;
    TRomval v;
    v.kana = ToHiragana(SpellVu(fields[1]));
    const str& spelling = fields[0];
    size_t last = LastChar(spelling);
    if (!spelling.empty() && std::string_view(spelling).substr(last) == kFollowMark) {
      v.romaji = spelling.substr(0, last);
      v.followed = true;
    } else {
      v.romaji = spelling;
    }
    v.order = order++;
    t->spellings.emplace(spelling, v.kana);
    str kana = v.kana;
    t->table.emplace(std::move(kana), std::move(v));  // after the entries of equal kana
  }
  if (t->table.empty()) return false;
  Derive(*t, order);
  tables_ = std::move(t);
  return true;
}

void CKeyMethodRoma::Reset() { Clear(); }

void CKeyMethodRoma::Clear() {
  typed_.clear();
  committed_.clear();
  commitSizes_.clear();
}

int CKeyMethodRoma::KeyInput(const TKeyState& ks) {
  int c = ToChar(ks);
  if (c == 0) return 0;
  if (c != kVkBack) {
    typed_ += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return c;
  }
  if (!typed_.empty()) {
    typed_.pop_back();
  } else {
    // Take back the most recent commit of correction mode.
    unsigned n = 1;
    if (!commitSizes_.empty()) {
      n = commitSizes_.back();
      commitSizes_.pop_back();
    }
    size_t chars = CharCount(committed_);
    committed_ = SubChars(committed_, 0, chars > n ? chars - n : 0);
  }
  return kVkBack;
}

int CKeyMethodRoma::Judge(const str& expected, bool correction) {
  if (typed_.empty()) return committed_.empty() || StartsWith(expected, committed_) ? 0 : -1;
  TSpellingMatch m = FindSpelling(expected, typed_);
  if (m.count > 0) {
    if (correction) {
      typed_.clear();
      committed_ += SubChars(expected, 0, static_cast<size_t>(m.count));
      commitSizes_.push_back(static_cast<unsigned>(m.count));
    }
    return StartsWith(expected, committed_) ? m.count : -1;
  }
  if (m.pending) return StartsWith(expected, committed_) ? 0 : -1;
  if (correction) {
    // A wrong but complete spelling becomes its kana, so that one Backspace takes it back.
    const Spellings& spellings = SpellingKana();
    auto it = spellings.find(typed_);
    if (it != spellings.end()) {
      committed_ += it->second;
      commitSizes_.push_back(static_cast<unsigned>(CharCount(it->second)));
      typed_.clear();
    }
  }
  return -1;
}

std::unique_ptr<CKeyMethodBase> CKeyMethodRoma::Clone() const {
  return std::make_unique<CKeyMethodRoma>(*this);
}

CKeyMethodRoma::TSpellingMatch CKeyMethodRoma::ScanCandidates(
    const std::vector<TCandidate>& candidates, std::string_view typed) {
  TSpellingMatch match;
  for (const TCandidate& c : candidates) {
    if (c.spelling.compare(0, typed.size(), typed) != 0) continue;
    match.pending = true;
    if (c.spelling == typed) {
      match.count = static_cast<int>(c.count);
      break;
    }
  }
  return match;
}

CKeyMethodRoma::TSpellingMatch CKeyMethodRoma::FindSpelling(std::string_view text,
                                                            std::string_view typed) const {
  if (!tables_) return {};
  TMatchText t = Prepare(text, kMaxLookAhead);
  return CSpellingSearch(*tables_, t, typed).Run();
}

std::vector<CKeyMethodRoma::TCandidate> CKeyMethodRoma::MakeCandidates(std::string_view text,
                                                                       size_t limit,
                                                                       bool* truncated) const {
  std::vector<TCandidate> out;
  if (truncated) *truncated = false;
  if (!tables_) return out;
  TMatchText t = Prepare(text, kMaxLookAhead);
  CCandidateLists lists(*tables_, t, limit);
  for (const auto& c : lists.List(0))
    out.push_back({static_cast<unsigned>(t.original[c.end]), c.spelling});
  if (truncated) *truncated = lists.truncated;
  return out;
}

const CKeyMethodRoma::Table& CKeyMethodRoma::Entries() const {
  return tables_ ? tables_->table : EmptyTable();
}

const CKeyMethodRoma::Spellings& CKeyMethodRoma::SpellingKana() const {
  return tables_ ? tables_->spellings : EmptySpellings();
}

}  // namespace uchiko
