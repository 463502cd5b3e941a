// The growth log's picture: the daily bests as a time or speed graph with the miss rate over
// it, drawn into a bitmap. The growth log dialog calls it on show, resize and mode switch;
// where everything goes comes from the plot functions of records/growth_log.h.
#pragma once

#include <QColor>
#include <QImage>

#include <string_view>
#include <vector>

#include "flow/rule.h"
#include "records/growth_log.h"
#include "records/record.h"

namespace uchiko {

// The system colours the graph uses; the miss rate is always pure red.
struct TGraphColors {
  QColor window;      // the fill
  QColor buttonFace;  // grid lines and axes
  QColor windowText;  // texts and the main series
};

// Draws over the whole bitmap (its size is the graph's size): with no records only the
// "no data" text at (8, 8). `sourcePath` is the open problem file, named in the caption;
// `rule` gives the caption and the miss rate's divisor. A null bitmap is left alone.
void DrawGrowthGraph(QImage& bitmap, const std::vector<CRecord>& records,
                     const TMakeGraph& graph, std::string_view sourcePath, const TRule& rule,
                     const TGraphColors& colors);

}  // namespace uchiko
