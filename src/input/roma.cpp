/*
 * Loads a typing method from a file's lines, using the key-definition method when the first line
 * is its header and the roma method otherwise, and passes key events on to it. It also keeps
 * direct_, its own record of the characters typed since the last reset. For half-width expected
 * text, Judge and Display prefer that record; for wide text they defer to the method.
 */
#include "input/roma.h"

#include "input/key_method_roma.h"
#include "platform/file_system.h"

// Included unconditionally: a build folder that compiled this file before the header existed
// would otherwise keep refusing key-definition files.
#include "input/key_method_mayu.h"
#define UCHIKO_HAS_KEY_METHOD_MAYU 1

namespace uchiko {

namespace {

// Requires at least one line, which LoadLines checks before calling this.
std::unique_ptr<CKeyMethodBase> NewMethodFor(const strs& lines) {
  if (CRoma::IsKeyDefinitionHeader(lines[0])) return std::make_unique<CKeyMethodMayu>();
  return std::make_unique<CKeyMethodRoma>();
}

}  // namespace

bool CRoma::IsKeyDefinitionHeader(const str& line) { return line == "\t<romtype mayu>"; }

bool CRoma::LoadFile(const str& path) {
  if (!FileExists(path)) return false;
  strs lines;
  if (ReadLines(lines, path) != 0) return false;
  return LoadLines(lines, path);
}

bool CRoma::LoadLines(const strs& lines, const str& path) {
  if (lines.empty()) return false;
  std::unique_ptr<CKeyMethodBase> method = NewMethodFor(lines);
  // The new method replaces the current one, and fileName_ changes, only after Load succeeds. The
  // Reset then clears direct_ and the new method's state.
  if (!method->Load(lines)) return false;
  method_ = std::move(method);
  fileName_ = path;
  Reset();
  return true;
}

void CRoma::Reset() {
  direct_.clear();
  if (method_) method_->Reset();
}

void CRoma::Clear() {
  direct_.clear();
  if (method_) method_->Clear();
}

int CRoma::Feed(const TKeyState& ks, const str& expected) {
  int c = ToChar(ks);
  // Backspace removes the last character. Other characters are added only up to kDirectMax bytes.
  if (c == kVkBack) {
    if (!direct_.empty()) direct_.erase(LastChar(direct_));
  } else if (c != 0 && direct_.size() < kDirectMax) {
    direct_ += static_cast<char>(c);
  }
  // The method sees keys only while there is expected text to match.
  if (method_ && !expected.empty()) return method_->KeyInput(ks);
  return c;
}

int CRoma::Judge(const str& expected, bool correction) {
  if (expected.empty()) return 0;
  bool wide = IsLeadByte(static_cast<unsigned char>(expected[0]));
  // Half-width text is accepted when the first character typed since the last completion
  // is that very character.
  int preliminary = 0;
  // The result is 1 on a match, -1 on a mismatch, and 0 when nothing has been typed.
  if (!wide && !direct_.empty()) preliminary = direct_[0] == expected[0] ? 1 : -1;
  if (preliminary == 1) return 1;
  if (!method_) return preliminary;
  int v = method_->Judge(expected, correction);
  if (wide) return v;
  // With expected "a" and direct_ "b", a method verdict of 0 with an empty display gives -1.
  return v >= 0 && !method_->Display().empty() ? v : preliminary;
}

str CRoma::Display(const str& expected) {
  if (expected.empty()) return str();
  if (!IsLeadByte(static_cast<unsigned char>(expected[0])) && !direct_.empty()) return direct_;
  return method_ ? method_->Display() : str();
}

std::unique_ptr<CRoma> CRoma::Clone() const {
  auto copy = std::make_unique<CRoma>();
  if (method_) {
    copy->method_ = method_->Clone();
    // If the method cannot be cloned, the whole clone fails and returns null.
    if (!copy->method_) return nullptr;
  }
  copy->fileName_ = fileName_;
  copy->direct_ = direct_;
  return copy;
}

}  // namespace uchiko
