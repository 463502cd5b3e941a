// Draws "ローマ字\nicola.bmp", the picture of the thumb-shift layout the debug command shows,
// from the key-definition file itself, so picture and file cannot disagree.
// Usage: uchiko-make-nicola NICOLA_DEF_UTF8 OUT_BMP
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Legends {
  QString alone, left, right;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: uchiko-make-nicola NICOLA_DEF OUT_BMP\n");
    return 2;
  }
  // Setting the offscreen platform before QGuiApplication is built lets the tool run with no
  // display, while QFont and QPainter text still get the GUI application they need.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<QString, Legends> keys;
  QTextStream text(&in);
  text.setEncoding(QStringConverter::Utf8);
  while (!text.atEnd()) {
    const QString line = text.readLine().trimmed();
    // Skips blank lines, lines starting with '#', and lines with no '='.
    if (line.isEmpty() || line.startsWith('#') || !line.contains('=')) continue;
    const QString lhs = line.section('=', 0, 0).trimmed();
    // The value is everything after the first '=', so "A = b = c" yields "b = c".
    const QString rhs = line.section('=', 1).trimmed();
    if (lhs.contains(' ')) continue;  // statements such as "subst Space = Henkan"
    // The prefix is cut by its length ("Muhenkan-" is 9 characters, "Henkan-" is 7), so
    // "Muhenkan-Q" fills the left legend of "Q". A later line for the same key overwrites an
    // earlier one.
    if (lhs.startsWith(QLatin1String("Muhenkan-"))) keys[lhs.mid(9)].left = rhs;
    else if (lhs.startsWith(QLatin1String("Henkan-"))) keys[lhs.mid(7)].right = rhs;
    else keys[lhs].alone = rhs;
  }

  // Names must match the left-hand sides in the definition file exactly, or those keys draw empty.
  const std::vector<std::vector<QString>> rows = {
      {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
      {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "Atmark"},
      {"A", "S", "D", "F", "G", "H", "J", "K", "L", "Semicolon"},
      {"Z", "X", "C", "V", "B", "N", "M", "Comma", "Period", "Slash"},
  };
  constexpr int kKey = 40, kGap = 4, kMargin = 8;
  // Gives 8*2 + 11*44 + 60 = 560 pixels: room for the 11-key row plus the rows' stagger.
  const int width = kMargin * 2 + 11 * (kKey + kGap) + 3 * kKey / 2;
  // Gives 252 pixels: a 16-pixel title strip, four key rows and the thumb row.
  const int height = kMargin * 2 + 5 * (kKey + kGap) + 16;
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(0xF4, 0xF4, 0xEE));
  QPainter p(&img);
  QFont big(QStringLiteral("IPAGothic"));
  big.setPixelSize(18);
  big.setStyleStrategy(QFont::NoAntialias);
  QFont small = big;
  small.setPixelSize(11);
  const QColor keyFace(0xFF, 0xFF, 0xFF), edge(0x44, 0x44, 0x55);
  const QColor leftColor(0x10, 0x60, 0xC0), rightColor(0xC0, 0x30, 0x20);
  for (size_t r = 0; r < rows.size(); ++r) {
    // Each row starts a third of a key further right; integer division gives offsets 0, 13, 26,
    // 40.
    const int x0 = kMargin + static_cast<int>(r) * kKey / 3;
    const int y = kMargin + 16 + static_cast<int>(r) * (kKey + kGap);
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int x = x0 + static_cast<int>(c) * (kKey + kGap);
      const QRect box(x, y, kKey, kKey);
      p.setPen(edge);
      p.setBrush(keyFace);
      p.drawRect(box.adjusted(0, 0, -1, -1));
      // operator[] inserts an empty Legends for a key missing from the file, so that key draws
      // blank.
      const Legends& k = keys[rows[r][c]];
      p.setFont(big);
      p.setPen(Qt::black);
      // The main legend is pushed 12 pixels down, leaving the top corners for the two small
      // shifted legends.
      p.drawText(box.adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter, k.alone);
      p.setFont(small);
      p.setPen(leftColor);
      p.drawText(box.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, k.left);
      p.setPen(rightColor);
      p.drawText(box.adjusted(0, 1, -3, 0), Qt::AlignRight | Qt::AlignTop, k.right);
    }
  }
  // The thumb keys under the bottom row.
  const int ty = kMargin + 16 + 4 * (kKey + kGap);
  // 8 + 53 + 132 = 193 pixels.
  const int tx = kMargin + 4 * kKey / 3 + 3 * (kKey + kGap);
  p.setFont(small);
  const struct {
    const char* label;
    QColor color;
    int x;
  } thumbs[] = {{"無変換 (左親指)", leftColor, tx}, {"変換・スペース (右親指)", rightColor, tx + 3 * (kKey + kGap)}};
  for (const auto& t : thumbs) {
    // Each thumb key is three keys wide minus one gap (128 pixels) and two thirds of a key tall.
    const QRect box(t.x, ty, 3 * (kKey + kGap) - kGap, kKey * 2 / 3);
    p.setPen(edge);
    p.setBrush(keyFace);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(t.color);
    p.drawText(box, Qt::AlignCenter, QString::fromUtf8(t.label));
  }
  p.setPen(Qt::black);
  p.drawText(QRect(kMargin, 2, width - 2 * kMargin, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("親指シフト: 中央 = 単独、左上 = 左親指と同時、右上 = 右親指と同時"));
  p.end();

  // 24 bits: QImage writes BMP without plugins.
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  // QSaveFile replaces the target only on commit, so a failed open, encode or commit leaves any
  // earlier file untouched.
  if (!out.open(QIODevice::WriteOnly) ||
      !img.convertToFormat(QImage::Format_RGB888).save(&out, "BMP") || !out.commit()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
