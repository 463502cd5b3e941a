// The built-in sound and pictures are generated at build time; these checks read them the way
// players and QImage do, so a broken header or an empty picture shows up here.
#include "shell/assets.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace uchiko {
namespace {

uint32_t Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }
std::string Tag(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

QImage Decode(const TAsset& a) {
  QImage img;
  img.loadFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(a.data), static_cast<qsizetype>(a.size)));
  return img;
}

TEST(BootSoundTest, HeaderDescribesPcmMono22050Hz16Bit) {
  const TAsset& s = kBootSound;
  ASSERT_EQ(s.size, 44u + 17456u);
  const unsigned char* d = s.data;
  EXPECT_EQ(Tag(d, 4), "RIFF");
  EXPECT_EQ(Le32(d + 4), s.size - 8);
  EXPECT_EQ(Tag(d + 8, 4), "WAVE");
  EXPECT_EQ(Tag(d + 12, 4), "fmt ");
  EXPECT_EQ(Le32(d + 16), 16u);
  EXPECT_EQ(Le16(d + 20), 1u);       // PCM
  EXPECT_EQ(Le16(d + 22), 1u);       // channels
  EXPECT_EQ(Le32(d + 24), 22050u);   // sample rate
  EXPECT_EQ(Le32(d + 28), 44100u);   // bytes per second
  EXPECT_EQ(Le16(d + 32), 2u);       // bytes per frame
  EXPECT_EQ(Le16(d + 34), 16u);      // bits per sample
  EXPECT_EQ(Tag(d + 36, 4), "data");
  EXPECT_EQ(Le32(d + 40), 17456u);
}

TEST(BootSoundTest, SamplesAreAudibleUnclippedAndQuietAtBothEnds) {
  ASSERT_EQ(kBootSound.size, 44u + 17456u);
  const unsigned char* d = kBootSound.data + 44;
  const size_t n = 17456 / 2;
  auto sample = [&](size_t i) { return static_cast<int16_t>(Le16(d + 2 * i)); };
  int peak = 0;
  for (size_t i = 0; i < n; ++i) {
    const int v = sample(i);
    ASSERT_GT(v, -32768) << "sample " << i;
    ASSERT_LT(v, 32767) << "sample " << i;
    peak = std::max(peak, std::abs(v));
  }
  EXPECT_GT(peak, 4000) << "too quiet to be heard";
  // A jump from or to silence would click.
  for (size_t i : {size_t{0}, size_t{1}, n - 2, n - 1}) EXPECT_LT(std::abs(sample(i)), 200) << "sample " << i;
}

TEST(BootPictureTest, HeaderDescribesA16ColourBottomUpBitmap) {
  const TAsset& p = kBootPicture;
  ASSERT_EQ(p.size, 4726u);
  const unsigned char* d = p.data;
  EXPECT_EQ(Tag(d, 2), "BM");
  EXPECT_EQ(Le32(d + 2), 4726u);
  EXPECT_EQ(Le32(d + 10), 14u + 40u + 16u * 4u);  // pixels follow the palette
  EXPECT_EQ(Le32(d + 14), 40u);
  EXPECT_EQ(Le32(d + 18), 192u);
  EXPECT_EQ(Le32(d + 22), 48u);  // positive: bottom-up
  EXPECT_EQ(Le16(d + 26), 1u);
  EXPECT_EQ(Le16(d + 28), 4u);
  EXPECT_EQ(Le32(d + 30), 0u);  // BI_RGB
  const uint32_t colours = Le32(d + 46);
  EXPECT_TRUE(colours == 0 || colours == 16) << colours;
  EXPECT_EQ(4726u - Le32(d + 10), 192u / 2 * 48);
}

TEST(AssetPicturesTest, DecodeAtTheirSizeAndShowMoreThanOneColour) {
  struct Case {
    const char* name;
    const TAsset* asset;
    int width, height;
  };
  const Case cases[] = {
      {"boot picture", &kBootPicture, 192, 48},
      {"icon", &kAppIcon, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = Decode(*c.asset);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), c.width);
    EXPECT_EQ(img.height(), c.height);
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
    EXPECT_GE(colours.size(), 3) << "a picture needs a background and at least two colours on it";
  }
}

TEST(AssetPicturesTest, BootPictureIsUpright) {
  // Rows stored in the wrong order still decode, just upside down: the word's brightest
  // pixels must sit in the upper half, above the decoration.
  const QImage img = Decode(kBootPicture);
  ASSERT_FALSE(img.isNull());
  int brightest = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) brightest = std::max(brightest, qGray(img.pixel(x, y)));
  long rows = 0, count = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) == brightest) rows += y, ++count;
  ASSERT_GT(count, 0);
  EXPECT_LT(rows / count, img.height() / 2);
}

TEST(AssetPicturesTest, IconKeepsItsCornersTransparent) {
  const QImage img = Decode(kAppIcon);
  ASSERT_FALSE(img.isNull());
  ASSERT_TRUE(img.hasAlphaChannel());
  for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}})
    EXPECT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
  EXPECT_EQ(qAlpha(img.pixel(16, 16)), 255);
}

}  // namespace
}  // namespace uchiko
