// The practice context every screen shares: the display font and the offscreen bitmap that
// every state draws into, colours and width, the rule, the problem source, the input method,
// the weak-word settings and the two sequence statistics. The program makes one after the
// toolkit's application object (a font cannot exist before it); tests make their own.
#pragma once

#include <QImage>

#include <cstdint>

#include "flow/cell_text.h"
#include "flow/rule.h"
#include "input/roma.h"
#include "sources/stage.h"
#include "support/ini_file.h"
#include "support/text.h"
#include "weakness/statis.h"

namespace uchiko {

class CGlobal {
public:
  // Display width limits, in half-width characters.
  static constexpr int kMinDispWidth = 4;
  static constexpr int kMaxDispWidth = 99;

  // Becomes the context Global() returns until it is destroyed.
  CGlobal();
  ~CGlobal();
  CGlobal(const CGlobal&) = delete;
  CGlobal& operator=(const CGlobal&) = delete;

  // Once at start: the display font, the default input method and problem file, the two
  // statistics files.
  void Init();
  // After a change of font, colours or width: the bitmap takes the font, is sized to
  // dispWidth x 2 lines + 8 pixels, and is cleared to the background.
  void Refresh();

  // The character cell: the extent of "W" in the display font.
  QSize Cell() const { return text.Cell(); }
  // The font's colour is the text colour.
  uint32_t TextColor() const { return font.color; }

  void SetOvercomeThreshold(int threshold);
  int OvercomeThreshold() const { return overcomeThreshold_; }

  uint32_t backColor = 0;
  uint32_t barColor = 0;
  TFontDesc font;
  QImage bitmap;
  TRule rule;
  CStage stage;
  CRoma keyMethod;
  double weakCriterion = 3.0;
  int dispWidth = 20;
  CStatis statisEnglish;
  CStatis statisJapanese;
  // Glyphs of the display font, on the cell grid.
  CCellText text;
  // Antialiased glyphs; off keeps text two-coloured for a colour-key window.
  bool antialias = false;

private:
  int overcomeThreshold_ = 5;
  CGlobal* previous_;
};

// The context made last and still alive. There must be one.
CGlobal& Global();

// The Qt font a font description stands for. "FixedSys" and the usual Japanese fixed-pitch
// names become the installed fixed-pitch font with Japanese glyphs (IPAGothic).
QFont ToQFont(const TFontDesc& desc, bool antialias);
// The family "FixedSys" maps to.
const char* FixedFontFamily();

// What the end of a run leaves for the result screen: written by the typing state and the
// weak-word bookkeeping, shown by the result state.
strs& ResultLines();

}  // namespace uchiko
