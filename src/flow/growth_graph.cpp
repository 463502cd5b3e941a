#include "flow/growth_graph.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include "support/encoding.h"

namespace uchiko {
namespace {

const QColor kRed(255, 0, 0);

QString Q(std::string_view sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

QFont FontOfHeight(int pixels) {
  QFont f = QGuiApplication::font();
  f.setPixelSize(pixels);
  return f;
}

// Text whose top-left corner is at (x, y), on a transparent background.
void TextAt(QPainter& p, int x, int y, const QString& text) {
  p.drawText(x, y + p.fontMetrics().ascent(), text);
}

int TextWidth(const QPainter& p, const QString& text) {
  return p.fontMetrics().horizontalAdvance(text);
}

int TextHeight(const QPainter& p) { return p.fontMetrics().height(); }

// The filled ellipse from (x - 1, y - 1) to (x + 2, y + 2).
void Dot(QPainter& p, TPoint at, const QColor& color) {
  p.setPen(color);
  p.setBrush(color);
  p.drawEllipse(QRect(at.x - 1, at.y - 1, 2, 2));
  p.setBrush(Qt::NoBrush);
}

// Dots joined by lines, in order.
void Series(QPainter& p, const std::vector<TPoint>& points, const QColor& color) {
  for (size_t i = 0; i < points.size(); ++i) {
    Dot(p, points[i], color);
    if (i > 0) {
      p.setPen(color);
      p.drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
  }
}

// The system's short date, or the store's own form for a date the calendar does not know.
QString ShortDate(const CRecord& r) {
  const QDate date(r.year, r.month, r.day);
  if (!date.isValid()) return Q(FormatDate(r));
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

}  // namespace

void DrawGrowthGraph(QImage& bitmap, const std::vector<CRecord>& records,
                     const TMakeGraph& graph, std::string_view sourcePath, const TRule& rule,
                     const TGraphColors& colors) {
  if (bitmap.isNull()) return;
  const int w = bitmap.width();
  const int h = bitmap.height();
  bitmap.fill(colors.window);
  QPainter p(&bitmap);
  // Dots and lines land on whole pixels, as the plot computed them.
  p.setRenderHint(QPainter::Antialiasing, false);

  TGraphPlot plot;
  if (!MakeGraphPlot(plot, w, h, records, graph)) {
    p.setFont(FontOfHeight(32));
    p.setPen(colors.windowText);
    TextAt(p, 8, 8, Q(NoDataText()));
    return;
  }

  p.setFont(FontOfHeight(24));
  p.setPen(colors.windowText);
  const QString title = Q(graph.title);
  TextAt(p, (w - TextWidth(p, title)) / 2, 2, title);

  p.setFont(FontOfHeight(12));
  const int lineHeight = TextHeight(p);
  const QString caption = Q(GraphCaption(sourcePath, rule));
  TextAt(p, (w - TextWidth(p, caption)) / 2, h - lineHeight, caption);

  for (const TGridLine& line : GridLines(plot, graph)) {
    const QString label = Q(line.label);
    p.setPen(colors.windowText);
    TextAt(p, line.at.x - TextWidth(p, label), line.at.y - lineHeight / 2, label);
    p.setPen(colors.buttonFace);
    p.drawLine(line.at.x, line.at.y, line.at.x + plot.plotWidth - 1, line.at.y);
  }

  p.setPen(kRed);
  for (const TScaleMark& mark : MissRateScale(plot))
    TextAt(p, plot.Right(), mark.at.y - lineHeight / 2, Q(mark.label));

  Series(p, MissRatePoints(plot, records, rule), kRed);

  p.setPen(colors.buttonFace);
  for (int64_t day : {plot.d0, plot.d1}) {
    const TPoint from = plot.Map(day, static_cast<double>(plot.bottom));
    const TPoint to = plot.Map(day, static_cast<double>(plot.top));
    p.drawLine(from.x, from.y, to.x, to.y);
  }

  // The unit starts at the corner, clear of the top line's label.
  p.setPen(colors.windowText);
  TextAt(p, TGraphPlot::kLeft, TGraphPlot::kTop - lineHeight, Q(graph.unit));
  p.setPen(kRed);
  TextAt(p, plot.Right() + TextWidth(p, QStringLiteral("99")), TGraphPlot::kTop - lineHeight,
         Q(MissRateCaption()));

  // Each date centred on a point one text height below its bottom corner.
  p.setPen(colors.windowText);
  const int dateTop = plot.Bottom() + lineHeight - lineHeight / 2;
  const QString first = ShortDate(records.front());
  const QString last = ShortDate(records.back());
  TextAt(p, TGraphPlot::kLeft - TextWidth(p, first) / 2, dateTop, first);
  TextAt(p, plot.Right() - TextWidth(p, last) / 2, dateTop, last);

  Series(p, SeriesPoints(plot, records, graph), colors.windowText);
}

}  // namespace uchiko
