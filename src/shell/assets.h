// Sounds and pictures built into the program (generated at build time by tools/make_assets).
#pragma once

#include <cstddef>

namespace uchiko {

struct TAsset {
  const unsigned char* data;
  size_t size;
};

// The start-up sound: a whole WAV file (PCM, mono, 22050 Hz, 16 bits, 17456 bytes of samples).
extern const TAsset kBootSound;
// The start-up screen's picture: a 16-colour 192 x 48 BMP file of 4726 bytes.
extern const TAsset kBootPicture;
// The program's icon: a 32 x 32 image file that QImage reads.
extern const TAsset kAppIcon;

}  // namespace uchiko
