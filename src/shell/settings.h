// The user's settings as "uchiko.ini" beside the executable keeps them: what the main window
// reads once at start-up and writes after every changing command and at close. Reading and
// writing are plain functions over an ini file, so tests reach them without a window.
#pragma once

#include <cstdint>

#include "flow/rule.h"
#include "support/ini_file.h"
#include "support/text.h"

namespace uchiko {

struct TSettings {
  // [debug]: only ever read; the user sets them by hand.
  bool debugMenu = false;
  bool debugOutput = false;
  // [window]
  int x = 0;
  int y = 0;
  bool stayTop = true;
  // [stage], [roma]: program paths (relative to the program folder when inside it).
  str stageFile;
  strs recent;
  str romaFile;
  // [rule], [weak], [view]
  TRule rule;
  double weakTime = 3.0;
  int weakCount = 5;
  TFontDesc font;
  unsigned width = 20;
};

// The settings file: the executable's path with ".ini" for its extension, as a program path.
str SettingsFileName();

// Reads every setting into `s`, whose values are the defaults for missing or empty keys (the
// values in force at that moment). Numbers that do not parse keep the default.
void ReadSettings(CIniFile& ini, TSettings& s);
// Writes every setting the program writes (not [debug]). False when a value could not be
// stored.
bool WriteSettings(CIniFile& ini, const TSettings& s);

// A path as stored: relative to the program folder when it lies inside it.
str StoredPath(std::string_view path);
// A stored path as the program opens it: absolute native paths inside the program folder
// become relative; other paths stay as they are.
str PathFromStored(std::string_view stored);

// The recent list of the file selection: split at tabs (runs of tabs are one separator,
// empty entries dropped), joined with one tab.
strs SplitRecent(std::string_view text);
str JoinRecent(const strs& list);

// The three input boxes: what an entry sets, from the text typed and the current value.
// Width: a number (else the current width); 0 or less changes nothing (returns the current
// width), otherwise clamped to 4..99.
int WidthFromEntry(std::string_view entry, int current);
// Criterion: a number, else the current value; no bounds.
double CriterionFromEntry(std::string_view entry, double current);
// Overcome threshold: a number above 0, else the current value.
int ThresholdFromEntry(std::string_view entry, int current);

}  // namespace uchiko
