/*
 * Keeps a chain of CGlobal contexts through one file-local pointer: each constructor remembers the
 * current context and takes its place, each destructor puts the remembered one back, and Global()
 * returns whichever is current. Init sets the font, calls Refresh and then loads the default input
 * method, problem file and statistics. ToQFont turns a stored font description into a Qt font.
 */
#include "flow/global.h"

#include <QFontMetrics>

#include <cmath>

#include "support/encoding.h"

namespace uchiko {

namespace {
CGlobal* g_current = nullptr;
}  // namespace

// Contexts must be destroyed in reverse order of creation for g_current to come back to the outer
// one.
CGlobal::CGlobal() : previous_(g_current) {
  font.name = "FixedSys";
  font.size = 14;  // 19 pixels
  font.charset = 1;
  g_current = this;
}

CGlobal::~CGlobal() { g_current = previous_; }

CGlobal& Global() { return *g_current; }

void CGlobal::Init() {
  font.name = "FixedSys";
  font.charset = 1;
  Refresh();
  // Static, so the conversion happens once per process even if several contexts run Init.
  static const str method = Utf8ToSjis("ローマ字\\msime.rom");
  static const str problem = Utf8ToSjis("問題\\e_English.mon");
  keyMethod.LoadFile(method);
  stage.Open(problem, 0);
  statisEnglish.Load(StatisEnglishPath());
  statisJapanese.Load(StatisJapanesePath());
}

void CGlobal::Refresh() {
  text.SetFont(ToQFont(font, antialias));
  const QSize w = text.Cell();
  // Example: a 10 x 19 cell at dispWidth 20 gives a 200 x 46 image.
  bitmap = QImage(w.width() * dispWidth, w.height() * 2 + 8, QImage::Format_RGB32);
  bitmap.fill(ToRgb(backColor));
}

void CGlobal::SetOvercomeThreshold(int threshold) {
  overcomeThreshold_ = threshold;
  ::uchiko::SetOvercomeThreshold(threshold);
}

const char* FixedFontFamily() { return "IPAGothic"; }

QFont ToQFont(const TFontDesc& desc, bool antialias) {
  std::string name = SjisToUtf8(desc.name);
  static const char* const kFixedNames[] = {"fixedsys", "terminal", "ｍｓ ゴシック", "ms gothic",
                                            "ＭＳ ゴシック"};
  std::string lower = name;
  // Only ASCII letters are lowered, which is why the full-width names are listed in both forms.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* fixed : kFixedNames)
    if (lower == fixed) name = FixedFontFamily();
  QFont f(QString::fromStdString(name));
  f.setStyleHint(QFont::TypeWriter, antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  f.setFixedPitch(true);
  // Sizes are points at 96 dots per inch, as the settings keep them.
  const int points = desc.size > 0 ? desc.size : 14;
  // Example: 14 points gives 14 x 96 / 72 = 18.67, rounded to 19 pixels; never below 4.
  f.setPixelSize(std::max(4, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  f.setBold(desc.style & TFontDesc::kBold);
  f.setItalic(desc.style & TFontDesc::kItalic);
  f.setUnderline(desc.style & TFontDesc::kUnderline);
  f.setStrikeOut(desc.style & TFontDesc::kStrikeOut);
  return f;
}

strs& ResultLines() {
  static strs lines;
  return lines;
}

}  // namespace uchiko
