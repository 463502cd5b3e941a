// Generates the sounds and pictures the program carries: the metronome's stroke as metro.wav in
// the program folder, and a C++ source with the start-up chime, the start-up picture and the
// icon as byte arrays. Everything is computed here, so the output is the same on every build;
// files whose bytes did not change are left alone, so a rebuild touches nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kSampleRate = 22050;
constexpr double kPi = std::numbers::pi;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

void PutTag(Bytes& b, std::string_view tag) { b.insert(b.end(), tag.begin(), tag.end()); }

// ---- Sounds ---------------------------------------------------------------------------------

// Samples in [-1, 1] become a whole PCM mono 16-bit WAV file. Full scale is kept a little below
// 32767 so nothing clips even after a player's resampling.
Bytes MakeWav(const std::vector<double>& samples) {
  const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, 36 + data_size);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);               // PCM
  Put16(b, 1);               // mono
  Put32(b, kSampleRate);
  Put32(b, kSampleRate * 2);  // bytes per second
  Put16(b, 2);               // bytes per frame
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, data_size);
  for (double s : samples) {
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 30000.0);
    Put16(b, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff);
  }
  return b;
}

// Scales the samples so their largest magnitude is peak.
void Normalise(std::vector<double>& s, double peak) {
  double max = 0;
  for (double v : s) max = std::max(max, std::abs(v));
  if (max > 0)
    for (double& v : s) v *= peak / max;
}

// Raised-cosine ramps at both ends, so the sound neither starts nor stops with a click.
void FadeEnds(std::vector<double>& s, int in_samples, int out_samples) {
  const int n = static_cast<int>(s.size());
  for (int i = 0; i < in_samples && i < n; ++i)
    s[i] *= 0.5 - 0.5 * std::cos(kPi * i / in_samples);
  for (int i = 0; i < out_samples && i < n; ++i)
    s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / out_samples);
}

// The metronome's stroke: a 30 ms sine burst near 2 kHz with a little of an inharmonic partial
// for a woody edge, a 1 ms attack and a fast exponential decay.
std::vector<double> MetronomeTick() {
  const int n = kSampleRate * 30 / 1000;
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double body = std::sin(2 * kPi * 1900 * t) + 0.35 * std::sin(2 * kPi * 4750 * t);
    s[i] = 0.6 * body * std::exp(-t / 0.006);
  }
  FadeEnds(s, kSampleRate / 1000, kSampleRate * 6 / 1000);
  Normalise(s, 0.7);
  return s;
}

// The start-up chime: four soft rising notes (an E major arpeggio, E5 G#5 B5 E6), each a
// sine with a quieter octave, a short attack and a bell-like decay; the notes overlap
// so they ring together at the end.
std::vector<double> BootChime() {
  constexpr int kSamples = 17456 / 2;
  struct Note {
    double start;  // seconds
    double freq;
    double gain;
  };
  const Note notes[] = {{0.000, 659.26, 0.30}, {0.085, 830.61, 0.27}, {0.170, 987.77, 0.25},
                        {0.255, 1318.51, 0.16}};
  std::vector<double> s(kSamples, 0.0);
  for (const Note& note : notes) {
    const int first = static_cast<int>(note.start * kSampleRate);
    for (int i = first; i < kSamples; ++i) {
      const double t = static_cast<double>(i - first) / kSampleRate;
      const double attack = std::min(1.0, t / 0.008);
      const double env = attack * std::exp(-t / 0.16);
      const double tone = std::sin(2 * kPi * note.freq * t) + 0.2 * std::sin(4 * kPi * note.freq * t);
      s[i] += note.gain * env * tone;
    }
  }
  FadeEnds(s, kSampleRate * 3 / 1000, kSampleRate * 60 / 1000);
  Normalise(s, 0.55);  // soft: the chime plays while the window appears
  return s;
}

// ---- Pictures -------------------------------------------------------------------------------

struct Rgb {
  unsigned char r, g, b;
};

// Blocky 5 x 7 glyphs for the start-up picture's word.
struct Glyph {
  char ch;
  const char* rows[7];
};

const Glyph kGlyphs[] = {
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'c', {".....", ".....", ".####", "#....", "#....", "#....", ".####"}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'i', {".#...", ".....", "##...", ".#...", ".#...", ".#...", "###.."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
};

const Glyph& FindGlyph(char ch) {
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch) return g;
  throw std::runtime_error(std::string("no glyph for '") + ch + "'");
}

// Columns a glyph really uses, so narrow letters take less room.
int GlyphWidth(const Glyph& g) {
  int w = 0;
  for (const char* row : g.rows)
    for (int x = 0; row[x]; ++x)
      if (row[x] == '#') w = std::max(w, x + 1);
  return w;
}

// A palette-indexed canvas, top row first.
class IndexedCanvas {
 public:
  IndexedCanvas(int w, int h, unsigned char fill) : w_(w), h_(h), px_(w * h, fill) {}
  void Set(int x, int y, unsigned char c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[y * w_ + x] = c;
  }
  void FillRect(int x, int y, int w, int h, unsigned char c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  // A rectangle with its four corner pixels cut, like a key cap seen from above.
  void KeyOutline(int x, int y, int w, int h, unsigned char edge, unsigned char face) {
    FillRect(x + 1, y + 1, w - 2, h - 2, face);
    for (int i = x + 1; i < x + w - 1; ++i) {
      Set(i, y, edge);
      Set(i, y + h - 1, edge);
    }
    for (int j = y + 1; j < y + h - 1; ++j) {
      Set(x, j, edge);
      Set(x + w - 1, j, edge);
    }
  }
  unsigned char At(int x, int y) const { return px_[y * w_ + x]; }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  int w_, h_;
  std::vector<unsigned char> px_;
};

void PutBmpFileHeader(Bytes& b, uint32_t file_size, uint32_t pixel_offset) {
  PutTag(b, "BM");
  Put32(b, file_size);
  Put32(b, 0);
  Put32(b, pixel_offset);
}

// 4 bits per pixel, BI_RGB, bottom-up, with a full 16-entry palette.
Bytes MakeBmp4(const IndexedCanvas& c, const Rgb (&palette)[16]) {
  const int row_bytes = ((c.width() + 1) / 2 + 3) / 4 * 4;
  const uint32_t pixel_bytes = static_cast<uint32_t>(row_bytes * c.height());
  const uint32_t offset = 14 + 40 + 16 * 4;
  Bytes b;
  PutBmpFileHeader(b, offset + pixel_bytes, offset);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(c.width()));
  Put32(b, static_cast<uint32_t>(c.height()));
  Put16(b, 1);  // planes
  Put16(b, 4);
  Put32(b, 0);  // BI_RGB
  Put32(b, pixel_bytes);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, 16);
  Put32(b, 16);
  for (const Rgb& p : palette) {
    b.push_back(p.b);
    b.push_back(p.g);
    b.push_back(p.r);
    b.push_back(0);
  }
  for (int y = c.height() - 1; y >= 0; --y) {
    Bytes row(row_bytes, 0);
    for (int x = 0; x < c.width(); ++x)
      row[x / 2] |= static_cast<unsigned char>(x % 2 ? c.At(x, y) : c.At(x, y) << 4);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The start-up picture: "Uchiko" in blocky letters with a drop shadow, over a row of small
// key caps with one of them lit, on a plain dark background.
Bytes BootPicture() {
  enum : unsigned char { kBack, kTop, kBottom, kShadow, kAccent, kKeyEdge, kKeyFace };
  Rgb palette[16] = {
      {0x1b, 0x25, 0x40},  // background
      {0xff, 0xff, 0xff},  // letters, upper half
      {0xc9, 0xd6, 0xea},  // letters, lower half
      {0x0c, 0x11, 0x20},  // shadow
      {0xe8, 0x55, 0x2a},  // the lit key
      {0x6f, 0x83, 0xa8},  // key edges
      {0x2a, 0x37, 0x58},  // key faces
  };
  // The unused entries get a grey ramp, so the palette is complete and predictable.
  for (int i = 7; i < 16; ++i) {
    const auto v = static_cast<unsigned char>((i - 7) * 255 / 8);
    palette[i] = {v, v, v};
  }

  constexpr int kScale = 4;
  constexpr std::string_view kWord = "Uchiko";
  IndexedCanvas c(192, 48, kBack);
  int columns = -1;  // glyph columns plus one between letters
  for (char ch : kWord) columns += GlyphWidth(FindGlyph(ch)) + 1;
  const int left = (c.width() - columns * kScale) / 2;
  const int top = 5;

  // Shadow first, letters over it.
  for (int pass = 0; pass < 2; ++pass) {
    int x0 = left;
    for (char ch : kWord) {
      const Glyph& g = FindGlyph(ch);
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; g.rows[gy][gx]; ++gx) {
          if (g.rows[gy][gx] != '#') continue;
          const int x = x0 + gx * kScale, y = top + gy * kScale;
          if (pass == 0)
            c.FillRect(x + 2, y + 2, kScale, kScale, kShadow);
          else
            c.FillRect(x, y, kScale, kScale, gy < 4 ? kTop : kBottom);
        }
      x0 += (GlyphWidth(g) + 1) * kScale;
    }
  }

  // A row of key caps as wide as the word.
  constexpr int kKeys = 10, kGap = 2;
  const int key_w = (columns * kScale - (kKeys - 1) * kGap) / kKeys;
  const int row_w = kKeys * key_w + (kKeys - 1) * kGap;
  const int row_left = (c.width() - row_w) / 2;
  for (int k = 0; k < kKeys; ++k) {
    const int x = row_left + k * (key_w + kGap);
    if (k == 3)
      c.KeyOutline(x, 38, key_w, 7, kAccent, kAccent);
    else
      c.KeyOutline(x, 38, key_w, 7, kKeyEdge, kKeyFace);
  }
  return MakeBmp4(c, palette);
}

// An icon pixel with straight (not premultiplied) alpha.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

// Paints colour over dst with coverage a (source-over, straight alpha).
void Over(Rgba& dst, double r, double g, double b, double a) {
  const double out = a + dst.a * (1 - a);
  if (out <= 0) return;
  dst.r = (r * a + dst.r * dst.a * (1 - a)) / out;
  dst.g = (g * a + dst.g * dst.a * (1 - a)) / out;
  dst.b = (b * a + dst.b * dst.a * (1 - a)) / out;
  dst.a = out;
}

// Signed distance to a rounded rectangle (negative inside).
double RoundedRect(double px, double py, double x0, double y0, double x1, double y1, double r) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double qx = std::abs(px - cx) - ((x1 - x0) / 2 - r);
  const double qy = std::abs(py - cy) - ((y1 - y0) / 2 - r);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// Distance to the centre line of a "U": two uprights joined by a half circle at the bottom.
double ULetter(double px, double py, double left, double right, double top, double bottom) {
  const double r = (right - left) / 2, cx = (left + right) / 2, cy = bottom - r;
  if (py > cy) return std::abs(std::hypot(px - cx, py - cy) - r);
  auto upright = [&](double x) {
    const double y = std::clamp(py, top, cy);
    return std::hypot(px - x, py - y);
  };
  return std::min(upright(left), upright(right));
}

// 32 bits per pixel with an alpha mask (BITMAPV4HEADER, BI_BITFIELDS), bottom-up, so the
// icon's corners stay transparent.
Bytes MakeBmp32(const std::vector<Rgba>& px, int w, int h) {
  const uint32_t header = 108;
  const uint32_t offset = 14 + header;
  const uint32_t pixel_bytes = static_cast<uint32_t>(w * h * 4);
  Bytes b;
  PutBmpFileHeader(b, offset + pixel_bytes, offset);
  Put32(b, header);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 3);  // BI_BITFIELDS
  Put32(b, pixel_bytes);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0x00ff0000);  // red
  Put32(b, 0x0000ff00);  // green
  Put32(b, 0x000000ff);  // blue
  Put32(b, 0xff000000);  // alpha
  PutTag(b, "BGRs");     // LCS_sRGB, stored little-endian as 'sRGB'
  for (int i = 0; i < 12; ++i) Put32(b, 0);  // endpoints and gamma: unused for sRGB
  auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const Rgba& p = px[y * w + x];
      b.push_back(byte(p.b));
      b.push_back(byte(p.g));
      b.push_back(byte(p.r));
      b.push_back(byte(p.a));
    }
  return b;
}

// The icon: a key cap seen slightly from above (a darker skirt, a light top face) with a
// vermilion "U" on it, antialiased by sampling each pixel 4 x 4 times.
Bytes AppIcon() {
  constexpr int kSize = 32, kSub = 4;
  std::vector<Rgba> px(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double skirt = 0, face = 0, letter = 0, shade = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const double fx = x + (sx + 0.5) / kSub, fy = y + (sy + 0.5) / kSub;
          if (RoundedRect(fx, fy, 1, 1.5, 31, 31, 6) < 0) skirt += 1;
          if (RoundedRect(fx, fy, 4, 2.5, 28, 26, 4.5) < 0) {
            face += 1;
            shade += (fy - 2.5) / 23.5;
          }
          if (ULetter(fx, fy, 10.5, 21.5, 7, 22) < 1.9) letter += 1;
        }
      constexpr double kN = kSub * kSub;
      Rgba& p = px[y * kSize + x];
      Over(p, 0x2c / 255.0, 0x3a / 255.0, 0x5c / 255.0, skirt / kN);
      if (face > 0) {
        // The top face darkens a little towards its front edge.
        const double t = shade / face;
        const double v = 0.97 - 0.10 * t;
        Over(p, v, v * 0.99, v * 0.96, face / kN);
      }
      Over(p, 0xd9 / 255.0, 0x48 / 255.0, 0x0f / 255.0, letter / kN);
    }
  return MakeBmp32(px, kSize, kSize);
}

// ---- Output ---------------------------------------------------------------------------------

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes through a temporary file beside the target and a rename, so a reader never sees half
// a file; unchanged files keep their time stamps.
void WriteIfChanged(const fs::path& out, const std::string& bytes) {
  if (fs::exists(out) && Slurp(out) == bytes) return;
  if (out.has_parent_path()) fs::create_directories(out.parent_path());
  fs::path tmp = out;
  tmp += ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    o.close();
    if (!o) throw std::runtime_error(tmp.string() + ": cannot write");
  }
  fs::rename(tmp, out);
}

void EmitArray(std::string& out, const char* name, const Bytes& b) {
  char buf[16];
  out += "static const unsigned char ";
  out += name;
  out += "[] = {\n";
  for (size_t i = 0; i < b.size(); ++i) {
    if (i % 16 == 0) out += "   ";
    std::snprintf(buf, sizeof buf, " 0x%02x,", b[i]);
    out += buf;
    if (i % 16 == 15 || i + 1 == b.size()) out += "\n";
  }
  out += "};\n\n";
}

std::string AssetsSource(const Bytes& sound, const Bytes& picture, const Bytes& icon) {
  std::string s =
      "// Generated by tools/make_assets.cpp at build time. Do not edit.\n"
      "#include \"shell/assets.h\"\n\n"
      "namespace uchiko {\n\n";
  EmitArray(s, "kBootSoundBytes", sound);
  EmitArray(s, "kBootPictureBytes", picture);
  EmitArray(s, "kAppIconBytes", icon);
  s += "const TAsset kBootSound{kBootSoundBytes, sizeof kBootSoundBytes};\n";
  s += "const TAsset kBootPicture{kBootPictureBytes, sizeof kBootPictureBytes};\n";
  s += "const TAsset kAppIcon{kAppIconBytes, sizeof kAppIconBytes};\n\n";
  s += "}  // namespace uchiko\n";
  return s;
}

void Expect(size_t actual, size_t wanted, const char* what) {
  if (actual != wanted)
    throw std::runtime_error(std::string(what) + ": " + std::to_string(actual) + " bytes instead of " +
                             std::to_string(wanted));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: uchiko-make-assets OUT_CPP PROGRAM_DIR\n");
    return 1;
  }
  try {
    const Bytes sound = MakeWav(BootChime());
    const Bytes picture = BootPicture();
    const Bytes icon = AppIcon();
    const Bytes tick = MakeWav(MetronomeTick());
    // The program relies on these sizes.
    Expect(sound.size(), 44 + 17456, "start-up sound");
    Expect(picture.size(), 4726, "start-up picture");
    WriteIfChanged(fs::path(argv[2]) / "metro.wav", std::string(tick.begin(), tick.end()));
    WriteIfChanged(argv[1], AssetsSource(sound, picture, icon));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uchiko-make-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
