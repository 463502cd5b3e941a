// Program text (Shift_JIS) at the edge to the toolkit: widgets and drawing take Unicode.
#pragma once

#include <QString>

#include "support/encoding.h"
#include "support/text.h"

namespace uchiko {

inline QString ToQString(std::string_view sjis) {
  return QString::fromStdString(SjisToUtf8(sjis));
}

// Characters without a Shift_JIS form become "?".
inline str FromQString(const QString& text) { return Utf8ToSjis(text.toStdString()); }

}  // namespace uchiko
