/*
 * Lays out the growth-log graph as plain numbers: MakeGraph chooses whether each record's time or
 * speed is plotted, MakeGraphPlot fits the day and value ranges into the bitmap, and GridLines,
 * MissRateScale, SeriesPoints and MissRatePoints then read that plot and turn it into pixel
 * positions and labels through Map and MapMissRate. MakeGraphPlot therefore has to run first.
 * Values are clamped before every narrowing cast so any stored number stays drawable. The file
 * also holds the process-wide history list and display mode, the caption and fixed texts, and the
 * CSV export, whose miss rate divides by each record's own count rather than by the rule's len.
 */
#include "records/growth_log.h"

#include <cmath>

#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

double TimeValue(const CRecord& r) { return r.timeMs; }
double SpeedValue(const CRecord& r) { return r.Speed(); }

// The integer part, kept where an int can hold it: stored values may be anything.
int ToPixel(float v) {
  if (std::isnan(v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<int>(v);
}

int64_t ToInt64(double v) {
  // Limits R(v) to about 4e18, so top - bottom, at most about 8e18 plus one step, still fits in
  // int64_t.
  constexpr double kLimit = 4.0e18;
  if (std::isnan(v)) return 0;
  if (v > kLimit) return static_cast<int64_t>(kLimit);
  if (v < -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v);
}

int ToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// File-local; 0 is the time graph and 1 the speed graph.
int g_displayMode = 0;

}  // namespace

std::vector<CRecord>& HistoryList() {
  // Built on first use and kept for the life of the process.
  static std::vector<CRecord> list;
  return list;
}

uint32_t ReloadHistoryList(std::string_view sourcePath, const TRule& rule) {
  // Cleared first so entries from an earlier show never remain; the return value is whatever
  // LoadHistory reports.
  HistoryList().clear();
  return LoadHistory(HistoryList(), sourcePath, rule);
}

int DisplayMode() { return g_displayMode; }
void SwitchDisplayMode() { g_displayMode = g_displayMode == 0 ? 1 : 0; }

const TMakeGraph& MakeGraph(int mode) {
  // Built once; the time graph steps by 10000 ms and divides labels by 1000, so lines are 10 s
  // apart and labelled in seconds.
  static const TMakeGraph graphs[2] = {
      {Utf8ToSjis("時間"), Utf8ToSjis("秒"), TimeValue, 10000, 1000.0},
      {Utf8ToSjis("速度"), Utf8ToSjis("字/分"), SpeedValue, 100, 1.0},
  };
  return graphs[mode == 1 ? 1 : 0];
}

int64_t RoundUpToStep(double v, int step) {
  // A non-positive step is never divided by; the value is only clamped.
  if (step <= 0) return ToInt64(v);
  // Adds step - 1 and truncates. Example: 300.5 by 100 gives 399 and then 300; 301 gives 400 and
  // then 400.
  int64_t raised = ToInt64(static_cast<double>(step) + v - 1);
  return step * (raised / step);
}

TPoint TGraphPlot::Map(int64_t day, double value) const {
  // Day d0 lands on kLeft; the x result is truncated by ToPixel.
  float x = static_cast<float>(day - d0) * xScale + static_cast<float>(kLeft);
  // Screen y grows downward, so `bottom` maps to kTop + plotHeight. Example: plotHeight 295,
  // bottom 20000, yScale 295/30000, value 35000 gives 327 - 147.5 = 179.5, drawn at 179.
  float y = -(static_cast<float>(value) - static_cast<float>(bottom)) * yScale +
            static_cast<float>(kTop + plotHeight);
  return {ToPixel(x), ToPixel(y)};
}

TPoint TGraphPlot::MapMissRate(int64_t day, double rate) const {
  float x = static_cast<float>(day - d0) * xScale + static_cast<float>(kLeft);
  // The miss-rate axis always starts at 0, so rate 10 with plotHeight 295 gives 327 - 147.5, drawn
  // at 179.
  float y = -static_cast<float>(rate) * missScale + static_cast<float>(kTop + plotHeight);
  return {ToPixel(x), ToPixel(y)};
}

bool MakeGraphPlot(TGraphPlot& plot, int width, int height, const std::vector<CRecord>& records,
                   const TMakeGraph& graph) {
  // Reset first, so a false return still leaves the bitmap size set and every range at its
  // default.
  plot = TGraphPlot();
  plot.width = width;
  plot.height = height;
  if (records.empty()) return false;
  plot.plotWidth = width - 128;
  plot.plotHeight = height - 64;
  plot.d0 = DayNumber(records.front());
  plot.d1 = DayNumber(records.back());
  // A single day would make the x scale divide by zero; it is drawn as a one-day span instead.
  if (plot.d1 == plot.d0) plot.d1 = plot.d0 + 1;
  plot.xScale = static_cast<float>(plot.plotWidth) / static_cast<float>(plot.d1 - plot.d0);

  bool any = false;
  for (const CRecord& r : records) {
    double v = graph.valueOf(r);
    // NaN and infinite values do not move the range; if none is finite, lo and hi both stay 0.
    if (!std::isfinite(v)) continue;
    if (!any || v < plot.lo) plot.lo = v;
    if (!any || v > plot.hi) plot.hi = v;
    any = true;
  }
  plot.top = RoundUpToStep(plot.hi, graph.step);
  // The bottom lies one whole step below the rounded-up lowest value, so a lone 60000 ms plots
  // between 50000 and 60000, at the top.
  plot.bottom = RoundUpToStep(plot.lo, graph.step) - graph.step;
  int64_t span = plot.top - plot.bottom;
  // Keeps yScale finite if clamping ever leaves top at or below bottom.
  if (span <= 0) span = graph.step > 0 ? graph.step : 1;
  plot.yScale = static_cast<float>(plot.plotHeight) / static_cast<float>(span);
  plot.missScale = static_cast<float>(plot.plotHeight) / TGraphPlot::kMissRateTop;
  return true;
}

std::vector<TGridLine> GridLines(const TGraphPlot& plot, const TMakeGraph& graph) {
  std::vector<TGridLine> lines;
  // Without a positive step the loop below would never advance.
  if (graph.step <= 0) return lines;
  // Inclusive of top; the count cap also ends the loop for clamped, enormous ranges.
  for (int64_t v = plot.bottom; v <= plot.top && lines.size() < kMaxGridLines; v += graph.step)
    lines.push_back({v, plot.Map(plot.d0, static_cast<double>(v)),
                     Format("%d", ToInt(static_cast<double>(v) / graph.divisor))});
  return lines;
}

std::vector<TScaleMark> MissRateScale(const TGraphPlot& plot) {
  std::vector<TScaleMark> marks;
  for (int r = 0; r <= TGraphPlot::kMissRateTop; r += 10)
    marks.push_back({r, plot.MapMissRate(plot.d1, r), Format("%2d", r)});
  return marks;
}

double GraphMissRate(const CRecord& record, const TRule& rule) {
  // A zero len yields 0 instead of a division by zero. Example: 5 misses with len 50 is 10 %, and
  // 30 misses (60 %) is drawn at 20.
  if (rule.len == 0) return 0;
  double rate = static_cast<double>(record.misses) / rule.len * 100;
  if (rate < 0) return 0;
  if (rate > TGraphPlot::kMissRateTop) return TGraphPlot::kMissRateTop;
  return rate;
}

std::vector<TPoint> SeriesPoints(const TGraphPlot& plot, const std::vector<CRecord>& records,
                                 const TMakeGraph& graph) {
  std::vector<TPoint> points;
  points.reserve(records.size());
  for (const CRecord& r : records) points.push_back(plot.Map(DayNumber(r), graph.valueOf(r)));
  return points;
}

std::vector<TPoint> MissRatePoints(const TGraphPlot& plot, const std::vector<CRecord>& records,
                                   const TRule& rule) {
  std::vector<TPoint> points;
  points.reserve(records.size());
  for (const CRecord& r : records)
    points.push_back(plot.MapMissRate(DayNumber(r), GraphMissRate(r, rule)));
  return points;
}

str GraphCaption(std::string_view sourcePath, const TRule& rule) {
  static const str format = Utf8ToSjis("%s 長さ%d ミス%s%c BS%s");
  static const str unlimited = Utf8ToSjis("無制限");
  static const str on = Utf8ToSjis("あり");
  static const str off = Utf8ToSjis("なし");
  // An err of 100 or more counts as unlimited: the unlimited text is used and a blank replaces the
  // percent sign.
  const bool limited = rule.err < 100;
  return Format(format.c_str(), RecordSection(sourcePath).c_str(),
                static_cast<int>(rule.len), limited ? Format("%d", static_cast<int>(rule.err)).c_str() : unlimited.c_str(),
                limited ? '%' : ' ', rule.bs ? on.c_str() : off.c_str());
}

str NoDataText() { return Utf8ToSjis("データがありません"); }
str MissRateCaption() { return Utf8ToSjis("% ミス率"); }

strs CsvLines(std::string_view sourcePath, const TRule& rule,
              const std::vector<CRecord>& records) {
  static const str header = Utf8ToSjis("時間[秒],速度[字/分],ミス[回],ミス率[%],日付,時刻,コメント");
  strs lines;
  lines.Add(RecordSection(sourcePath) + "," + ToText(rule));
  lines.Add(header);
  for (const CRecord& r : records) {
    // The record's own count here, the rule's len on the graph.
    double rate = r.count ? r.misses * 100.0 / r.count : 0.0;
    lines.Add(Format("%.2f,%.2f,%d,%.1f,%s,%s,%s", r.Seconds(), r.Speed(), r.misses, rate,
                     FormatDate(r).c_str(), FormatClock(r).c_str(), r.comment.c_str()));
  }
  return lines;
}

str CsvText(const strs& lines) {
  str text;
  // Every line, the last one included, ends in CR LF.
  for (const str& line : lines) text.append(line).append("\r\n");
  return text;
}

bool WriteCsv(std::string_view path, const strs& lines, str* error) {
  std::string why;
  if (WriteFileAtomic(path, CsvText(lines), &why)) return true;
  // `error` is written only on failure and only when a pointer was given.
  if (error) *error = why;
  return false;
}

}  // namespace uchiko
