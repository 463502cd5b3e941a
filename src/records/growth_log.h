// The growth log: the daily bests of the last year as a time or speed graph with the miss rate
// over it, and their CSV export. Everything here is plain data; the dialog only draws what
// these functions place.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "flow/rule.h"
#include "records/record.h"
#include "support/text.h"

namespace uchiko {

// The process-wide `history list`, refilled every time the dialog is shown.
std::vector<CRecord>& HistoryList();
// Empties the list and loads the daily bests of the source and rule into it. The dialog does
// not look at the flags; they are returned for the tool.
uint32_t ReloadHistoryList(std::string_view sourcePath, const TRule& rule);

// The process-wide `display mode`: 0 (time) at start-up, switched by the menu.
int DisplayMode();
void SwitchDisplayMode();

// What the left axis plots.
struct TMakeGraph {
  str title;
  str unit;
  double (*valueOf)(const CRecord&);
  int step;        // grid step in value units
  double divisor;  // value / divisor is a label
};
// Mode 0: "時間", "秒", milliseconds, 10000, 1000. Mode 1: "速度", "字/分", characters per
// minute, 100, 1. Any other mode is the time graph.
const TMakeGraph& MakeGraph(int mode);

// R(v): v raised to a whole number of steps, step * ((int)(step + v - 1) / step).
int64_t RoundUpToStep(double v, int step);

struct TPoint {
  int x = 0, y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The plot of one drawing: the day and value ranges and the single-precision transforms.
struct TGraphPlot {
  static constexpr int kLeft = 64;
  static constexpr int kTop = 32;
  static constexpr int kMissRateTop = 20;  // percent at the top of the right axis

  int width = 0, height = 0;          // the bitmap
  int plotWidth = 0, plotHeight = 0;  // width - 128, height - 64
  int64_t d0 = 0, d1 = 1;             // first and last day (d1 > d0)
  double lo = 0, hi = 0;              // smallest and largest value
  int64_t top = 0, bottom = 0;        // R(hi) and R(lo) - step
  float xScale = 0, yScale = 0, missScale = 0;

  int Right() const { return kLeft + plotWidth; }
  int Bottom() const { return kTop + plotHeight; }
  // (day, value) and (day, miss rate in percent) to pixels.
  TPoint Map(int64_t day, double value) const;
  TPoint MapMissRate(int64_t day, double rate) const;
};

// False, and nothing to plot, for no records: the dialog then only shows NoDataText.
bool MakeGraphPlot(TGraphPlot& plot, int width, int height, const std::vector<CRecord>& records,
                   const TMakeGraph& graph);

// One horizontal grid line: its value, where it starts at the left axis, and its label
// ("%d" of the value divided by the divisor), drawn right-aligned to end there.
struct TGridLine {
  int64_t value;
  TPoint at;
  str label;
};
// From bottom to top in steps. Crafted values could ask for billions of lines; the list stops
// after kMaxGridLines, far more than any plot can show apart.
constexpr size_t kMaxGridLines = 100000;
std::vector<TGridLine> GridLines(const TGraphPlot& plot, const TMakeGraph& graph);

// The right axis: rates 0, 10 and 20 at the last day, labels "%2d", drawn from the right edge.
struct TScaleMark {
  int rate;
  TPoint at;
  str label;
};
std::vector<TScaleMark> MissRateScale(const TGraphPlot& plot);

// A record's miss rate on the graph: misses / the rule's len * 100, limited to 0..20.
double GraphMissRate(const CRecord& record, const TRule& rule);
// The dots of the main series and of the miss rate, in record order; each dot is the ellipse
// from (x - 1, y - 1) to (x + 2, y + 2), and lines join consecutive dots.
std::vector<TPoint> SeriesPoints(const TGraphPlot& plot, const std::vector<CRecord>& records,
                                 const TMakeGraph& graph);
std::vector<TPoint> MissRatePoints(const TGraphPlot& plot, const std::vector<CRecord>& records,
                                   const TRule& rule);

// "%s 長さ%d ミス%s%c BS%s": the problem file relative to the program folder, len, err or
// "無制限", "%" or a blank, "あり" or "なし".
str GraphCaption(std::string_view sourcePath, const TRule& rule);
str NoDataText();       // "データがありません"
str MissRateCaption();  // "% ミス率"

// The export: the problem file and ToText of the rule, the header, one line per record.
strs CsvLines(std::string_view sourcePath, const TRule& rule,
              const std::vector<CRecord>& records);
// The file's bytes: CR LF after every line.
str CsvText(const strs& lines);
// Replaces the file at the program path (atomically). False and `error` set when it cannot be
// written; the old file then stays.
bool WriteCsv(std::string_view path, const strs& lines, str* error = nullptr);

}  // namespace uchiko
