// Fixtures shared by the record tests.
#pragma once

#include "records/record.h"

namespace uchiko::test {

// The example record: 400 characters in 60 s with 3 misses on 2005/03/07 12:34:56.
inline CRecord ExampleRecord() {
  CRecord r;
  r.count = 400;
  r.timeMs = 60000.0;
  r.misses = 3;
  r.year = 2005;
  r.month = 3;
  r.day = 7;
  r.hour = 12;
  r.minute = 34;
  r.second = 56;
  return r;
}

}  // namespace uchiko::test
