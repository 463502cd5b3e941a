// Arbitrary bytes as a grammar file: loading and generating never crash, always end, and keep
// the error contract (a failed generation ends with exactly one error piece).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sources/gene_stage.h"
#include "sources/random.h"
#include "fuzz_util.h"

using namespace uchiko;

namespace {

using fuzz::Check;

size_t TotalChars(const strs& pieces, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < pieces.size(); ++i) n += CharCount(pieces[i]);
  return n;
}

// Faults the static check must have seen: a group without choices, or an unknown name that
// no group could bind.
bool StaticallyVisible(const str& error) {
  if (error.rfind("InvalidGroup ", 0) == 0) return true;
  return error.rfind("<", 0) == 0 && error.rfind("<@", 0) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  strs lines;
  SplitLines(lines, bytes);
  // The first byte (part of the never-read header line) picks the length.
  static const unsigned kLengths[] = {0, 1, 50, 400};
  const unsigned length = size ? kLengths[data[0] % 4] : 0;

  CGeneStage stage;
  Check(stage.Load(lines, 0), "a grammar always loads");
  Check(!stage.IsEmpty(), "a grammar is never empty");
  const strs problems = stage.Problems();
  GlobalRandom().Seed(4357);

  for (int round = 0; round < 2; ++round) {
    strs out;
    out.Add("before");
    const bool ok = stage.Generate(out, length);
    Check(out[0] == "before", "earlier pieces stay");
    for (const str& piece : out)
      Check(piece.size() <= CGeneStage::kMaxSentenceBytes + size + 64, "piece beyond the bound");
    const strs& errors = GrammarErrors();
    if (ok) {
      Check(TotalChars(out, 1) >= length, "short of the length");
      Check(length > 0 || out.size() == 1, "pieces for length 0");
      if (length > 0) Check(errors.empty(), "errors after success");
    } else {
      Check(length > 0, "length 0 failed");
      Check(errors.size() == 1, "not exactly one error");
      Check(out.back() == errors[0] + CGeneStage::kErrorSeparator, "error piece");
      Check(!problems.empty() || !StaticallyVisible(errors[0]), "fault missed by Problems");
    }
  }
  return 0;
}
