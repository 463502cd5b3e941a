// Problem files from arbitrary bytes: every kind of source opens (or refuses) and generates
// without a crash, without a sanitizer report and without endless loops.
//
// Input: byte 0 picks the kind of file (header line and extension), byte 1 the flags and the
// overcome threshold, bytes 2-3 the run length; the rest is split at "\xFE\xFE" into the main
// file, the included file "inc.txt", the filter pattern and the exclusion pattern.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "sources/random.h"
#include "sources/stage.h"
#include "support/message_box.h"
#include "fuzz_util.h"

using uchiko::fuzz::Put;
using uchiko::fuzz::SplitParts;

using namespace uchiko;

namespace {

using fuzz::Check;

class Silent : public CMessageSink {
public:
  MsgAnswer Show(const str&, const str&, MsgIcon, MsgButtons) override { return MsgAnswer::Ok; }
};



size_t TotalChars(const strs& pieces) {
  size_t n = 0;
  for (const str& p : pieces) n += CharCount(p);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Silent silent;
  static const bool ready = [] {
    SetMessageSink(&silent);
    SetProgramFolder(fuzz::ScratchFolder());
    SeedOnFirstDraw();
    return true;
  }();
  (void)ready;
  if (size < 4) return 0;
  const uint8_t kind = data[0], knobs = data[1];
  const unsigned length = (data[2] | (data[3] << 8)) % 3000;
  std::vector<std::string> parts =
      SplitParts(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4), 4);
  const std::string& body = parts[0];
  const std::string& included = parts[1];
  const std::string& filter = parts[2];
  const std::string& exclusion = parts[3];

  static const char* const kHeaders[] = {
      "", "\t<TYPE WEAK>", "\t<TYPE GENERATE>", "\t<TYPE CONST>",
      "\t\t    GNU GENERAL PUBLIC LICENSE", "x\t<type Weak>y", "\t<TYPE"};
  constexpr size_t kHeaderCount = sizeof kHeaders / sizeof kHeaders[0];
  const bool library = kind % (kHeaderCount + 1) == kHeaderCount;
  std::string file;
  if (!library) {
    file = kHeaders[kind % (kHeaderCount + 1)];
    if (!file.empty()) file += "\r\n";
    // The include line goes before or after the fuzzed lines; with or without patterns.
    std::string include = "\t@inc.txt";
    if (knobs & 0x10) include += "\t" + filter;
    if (knobs & 0x20) include += "\t" + exclusion;
    include += "\n";
    if (knobs & 0x40)
      file += include + body;
    else
      file += body + "\n" + include;
  } else {
    file = body;
  }
  Put("inc.txt", included);
  const str name = library ? "main.mox" : "main.mon";
  Put(name, file);

  SetOvercomeThreshold(static_cast<int>(knobs >> 4) - 2);  // -2 .. 13
  GlobalRandom().Seed(kind * 65536u + length);

  CStage stage;
  const bool opened = stage.Open(name, knobs & 3);
  const TStageClass opens = stage.SourceClass();
  for (int round = 0; round < 2; ++round) {
    strs pieces;
    const bool ok = stage.Generate(pieces, length);
    if (opened && ok && (opens == TStageClass::Word || opens == TStageClass::Weak))
      Check(TotalChars(pieces) >= length, "a word list stops short of the length");
    if (ok && length == 0 && opens != TStageClass::Dll) Check(pieces.empty(), "output for length 0");
  }
  for (int i = 0; i < stage.Source().Count(); ++i) {
    if (i > 0) Check(stage.Source().WordText(i - 1) <= stage.Source().WordText(i), "unsorted words");
    if (i > 64) break;
  }
  stage.UpdateWeak(included.substr(0, included.find_first_of("\r\n\t")), (knobs & 8) ? 1 : -1);
  stage.TakeOvercome();
  stage.SaveWeak("saved.mon");
  if (stage.SupportsWeak()) {
    CStage reread;
    if (reread.Open("saved.mon", 0) && !reread.IsEmpty())
      Check(reread.SourceClass() == TStageClass::Weak, "a saved list is not a weak-word list");
  }
  return 0;
}
