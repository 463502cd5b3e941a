/*
 * Maps TSettings onto ini sections and keys, plus the helpers for paths, the recent list and the
 * three input boxes. ReadSettings uses the values already in its argument as the defaults, so a
 * missing, empty or unparsable key leaves a field as it was, except for the [debug] flags, which
 * always default to off. WriteSettings writes every other field and reports whether all writes
 * succeeded. Paths pass through StoredPath and PathFromStored, and the recent list through
 * JoinRecent and SplitRecent.
 */
#include "shell/settings.h"

#include <algorithm>

#include "platform/file_system.h"
#include "support/to_str.h"

namespace uchiko {

namespace {

template <class T>
void ReadNumber(CIniFile& ini, std::string_view section, std::string_view key, T& value) {
  const str text = ini.ReadString(section, key, "");
  T read{};
  if (!text.empty() && FromStr(text, read)) value = read;
}

template <class T>
bool WriteNumber(CIniFile& ini, std::string_view section, std::string_view key, T value) {
  return ini.WriteString(section, key, CToStrDefault().ToStr(value));
}

}  // namespace

str SettingsFileName() {
  // The extension is cut off by its length and ".ini" appended, giving the settings file beside
  // the executable.
  str exe = ProgramPath(ExecutablePath());
  const str ext = Extension(exe);
  exe.resize(exe.size() - ext.size());
  return exe + ".ini";
}

void ReadSettings(CIniFile& ini, TSettings& s) {
  // Any nonzero integer turns a flag on; unlike the other keys, a missing key gives false whatever
  // s held.
  s.debugMenu = ini.ReadInteger("debug", "EnableDebugMenu", 0) != 0;
  s.debugOutput = ini.ReadInteger("debug", "EnableDebugOutput", 0) != 0;
  s.x = ini.ReadInteger("window", "x", s.x);
  s.y = ini.ReadInteger("window", "y", s.y);
  s.stayTop = ini.ReadBool("window", "StayTop", s.stayTop);
  // An empty filename keeps the current path.
  if (str f = ini.ReadString("stage", "filename", ""); !f.empty()) s.stageFile = PathFromStored(f);
  // A missing key keeps s.recent, but a present empty key gives an empty list.
  if (ini.ValueExists("stage", "recent")) s.recent = SplitRecent(ini.ReadString("stage", "recent", ""));
  if (str f = ini.ReadString("roma", "filename", ""); !f.empty()) s.romaFile = PathFromStored(f);
  if (str r = ini.ReadString("rule", "rule", ""); !r.empty()) FromText(s.rule, r);
  ReadNumber(ini, "weak", "time", s.weakTime);
  ReadNumber(ini, "weak", "cnt", s.weakCount);
  ReadFont(s.font, ini, "view", "font");
  ReadNumber(ini, "view", "width", s.width);
}

bool WriteSettings(CIniFile& ini, const TSettings& s) {
  // Each write is combined with &=, so every key is still written after one fails.
  bool ok = ini.WriteInteger("window", "x", s.x);
  ok &= ini.WriteInteger("window", "y", s.y);
  ok &= ini.WriteBool("window", "StayTop", s.stayTop);
  ok &= ini.WriteString("stage", "filename", StoredPath(s.stageFile));
  ok &= ini.WriteString("stage", "recent", JoinRecent(s.recent));
  ok &= ini.WriteString("roma", "filename", StoredPath(s.romaFile));
  ok &= ini.WriteString("rule", "rule", ToText(s.rule));
  ok &= WriteNumber(ini, "weak", "time", s.weakTime);
  // Written as an integer but read with ReadNumber.
  ok &= ini.WriteInteger("weak", "cnt", s.weakCount);
  // WriteFont gets a copy, so s itself is left untouched.
  TFontDesc font = s.font;
  ok &= WriteFont(font, ini, "view", "font");
  ok &= WriteNumber(ini, "view", "width", s.width);
  return ok;
}

str StoredPath(std::string_view path) {
  // An absolute path inside the program folder is kept relative, so the folder can move.
  if (IsAbsolutePath(path)) return ProgramPath(NativePath(path));
  return str(path);
}

str PathFromStored(std::string_view stored) {
  // Paths outside the program folder keep their absolute form but in native separators, for
  // example "/elsewhere/x.mon" becomes "\elsewhere\x.mon".
  if (IsAbsolutePath(stored)) return ProgramPath(NativePath(stored));
  return str(stored);
}

strs SplitRecent(std::string_view text) {
  strs list;
  size_t i = 0;
  // For "a\t\tb": "a" is added, the empty piece between the two tabs is skipped, then "b" is
  // added.
  while (i < text.size()) {
    size_t tab = text.find('\t', i);
    if (tab == std::string_view::npos) tab = text.size();
    if (tab > i) list.Add(str(text.substr(i, tab - i)));
    // After the last piece i passes the end, which ends the loop.
    i = tab + 1;
  }
  return list;
}

str JoinRecent(const strs& list) {
  str out;
  for (const str& e : list) {
    if (e.empty()) continue;
    if (!out.empty()) out += '\t';
    out += e;
  }
  return out;
}

int WidthFromEntry(std::string_view entry, int current) {
  int n = current;
  // The current value is restored in case a failed parse left n changed.
  if (!FromStr(entry, n)) n = current;
  // Examples: "0" or "-3" gives current, "1" gives 4, "200" gives 99, "30" gives 30.
  if (n <= 0) return current;
  return std::clamp(n, 4, 99);
}

double CriterionFromEntry(std::string_view entry, double current) {
  double v = current;
  return FromStr(entry, v) ? v : current;
}

int ThresholdFromEntry(std::string_view entry, int current) {
  int n = current;
  if (!FromStr(entry, n)) return current;
  // "0" and "-1" keep the current value, as do texts that are not numbers.
  return n > 0 ? n : current;
}

}  // namespace uchiko
