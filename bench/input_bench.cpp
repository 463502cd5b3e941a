// One key of romaji typing costs one Feed and one Judge against 16 characters of look-ahead:
// it must stay far below a millisecond frame (median <= 1 us, p99 <= 5 us on real text) and
// must not grow exponentially with chains of ん and っ (p99 <= 50 us). Each benchmark times
// every iteration by hand and reports the median and the 99th percentile as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "input/key_method_roma.h"
#include "input/key_state.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

using Clock = std::chrono::steady_clock;

class CSamples {
public:
  explicit CSamples(benchmark::State& state) : state_(state) { ns_.reserve(1 << 20); }
  ~CSamples() {
    if (ns_.empty()) return;
    std::sort(ns_.begin(), ns_.end());
    state_.counters["median_ns"] = ns_[ns_.size() / 2];
    state_.counters["p99_ns"] = ns_[std::min(ns_.size() - 1, ns_.size() * 99 / 100)];
    state_.counters["max_ns"] = ns_.back();
  }
  void Add(Clock::duration d) {
    double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    if (ns_.size() < ns_.capacity()) ns_.push_back(ns);
    state_.SetIterationTime(ns * 1e-9);
  }

private:
  benchmark::State& state_;
  std::vector<double> ns_;
};

str ShippedTable() { return Utf8ToSjis("ローマ字\\msime.rom"); }

bool LoadShipped(CRoma& roma, benchmark::State& state) {
  SetProgramFolder(UCHIKO_PROGRAM_DIR);
  if (roma.LoadFile(ShippedTable())) return true;
  state.SkipWithError("the shipped romaji table is missing: build program_data first");
  return false;
}

// The keys of a text: letters that type it (each a press and a release).
std::vector<TKeyState> KeysOf(const std::string& letters) {
  std::vector<TKeyState> keys;
  for (char c : letters) {
    uint8_t vk = 0;
    bool shift = false;
    KeyForChar(static_cast<unsigned char>(c), false, vk, shift);
    TKeyState press(vk);
    TKeyState release;
    release[vk] = TKeyState::kReleased;
    keys.push_back(press);
    keys.push_back(release);
  }
  return keys;
}

// Everyday sentences with ん, っ, long vowels, small kana and katakana words.
const char* const kSentenceUtf8 =
    "きょうはしんかんせんでしゅっちょうにいって、かいぎのあとにコンピューターのせつめいを"
    "きいた。ちょっとつかれたけれど、かえりにきっさてんでコーヒーをのんで、ゆっくりやすんだ。";
const char* const kSentenceKeys =
    "kyouhasinkansendeshucchouniitte,kaiginoatonikonpyu-ta-nosetumeiwo"
    "kiita.chottotukaretakeredo,kaerinikissatendeko-hi-wononnde,yukkuriyasunda.";

void BM_RomajiKeyOnSentence(benchmark::State& state) {
  CRoma roma;
  if (!LoadShipped(roma, state)) return;
  const str text = Utf8ToSjis(kSentenceUtf8);
  const std::vector<TKeyState> keys = KeysOf(kSentenceKeys);
  str rest = text;
  size_t k = 0;
  roma.Reset();
  CSamples samples(state);
  for (auto _ : state) {
    if (k == keys.size() || rest.empty()) {
      k = 0;
      rest = text;
      roma.Reset();
    }
    const str expected = ToHiragana(SubChars(rest, 0, CTypingRun::kLookAhead));
    auto t0 = Clock::now();
    roma.Feed(keys[k], expected);
    int j = roma.Judge(expected, false);
    auto t1 = Clock::now();
    samples.Add(t1 - t0);
    if (j < 0) {
      state.SkipWithError("the sentence's keys were judged wrong");
      break;
    }
    if (j > 0) {
      rest = SubChars(rest, static_cast<size_t>(j), rest.size());
      roma.Clear();
    }
    ++k;
  }
}
BENCHMARK(BM_RomajiKeyOnSentence)->UseManualTime()->MinTime(1.0);

// A 16-character look-ahead made only of chains, and a key that keeps every chain open.
struct TAdversary {
  const char* name;
  const char* text;    // one unit, repeated to 16 characters
  const char* letter;  // the key typed
};
const TAdversary kAdversaries[] = {
    {"tsu16", "っ", "k"},          // doubled consonants all the way
    {"tsu16_ltu", "っ", "l"},      // ltu and a doubled l at every step
    {"n16", "ん", "n"},            // n’ followed by n’ ...
    {"n_tsu_alternating", "んっ", "n"},
    {"tsu_n_alternating", "っん", "n"},
    {"followed_chain", "んな", "n"},
};

void BM_RomajiKeyAdversarial(benchmark::State& state) {
  const TAdversary& a = kAdversaries[state.range(0)];
  state.SetLabel(a.name);
  CRoma roma;
  if (!LoadShipped(roma, state)) return;
  str expected;
  while (CharCount(expected) < CTypingRun::kLookAhead) expected += Utf8ToSjis(a.text);
  expected = SubChars(expected, 0, CTypingRun::kLookAhead);
  const TKeyState key = KeysOf(a.letter)[0];
  CSamples samples(state);
  for (auto _ : state) {
    roma.Clear();
    auto t0 = Clock::now();
    roma.Feed(key, expected);
    int j = roma.Judge(expected, false);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(j);
    samples.Add(t1 - t0);
  }
}
BENCHMARK(BM_RomajiKeyAdversarial)->DenseRange(0, 5)->UseManualTime()->MinTime(0.5);

// A table where ん has three followed spellings: the candidate list for 16 ん holds 3^15
// combinations; judging a long combined spelling must not walk them.
void BM_RomajiKeyManyFollowed(benchmark::State& state) {
  CKeyMethodRoma m;
  strs lines;
  SplitLines(lines, Utf8ToSjis("n’\tん\nm’\tん\nx’\tん\nka\tか\nxtu\tっ\n"));
  if (!m.Load(lines)) {
    state.SkipWithError("table");
    return;
  }
  str expected;
  for (int i = 0; i < 15; ++i) expected += Utf8ToSjis("ん");
  expected += Utf8ToSjis("か");
  const std::string typed = "nmxnmxnmxnmxnmxk";  // every ん combined, then the k of か
  const std::vector<TKeyState> keys = KeysOf(typed);
  CSamples samples(state);
  for (auto _ : state) {
    m.Clear();
    for (size_t i = 0; i + 2 < keys.size(); i += 2) m.KeyInput(keys[i]);
    auto t0 = Clock::now();
    m.KeyInput(keys[keys.size() - 2]);
    int j = m.Judge(expected, false);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(j);
    samples.Add(t1 - t0);
  }
}
BENCHMARK(BM_RomajiKeyManyFollowed)->UseManualTime()->MinTime(0.5);

void BM_RomajiLoadShippedTable(benchmark::State& state) {
  SetProgramFolder(UCHIKO_PROGRAM_DIR);
  CSamples samples(state);
  for (auto _ : state) {
    CRoma roma;
    auto t0 = Clock::now();
    bool ok = roma.LoadFile(ShippedTable());
    auto t1 = Clock::now();
    if (!ok) {
      state.SkipWithError("the shipped romaji table is missing: build program_data first");
      break;
    }
    samples.Add(t1 - t0);
  }
}
BENCHMARK(BM_RomajiLoadShippedTable)->UseManualTime()->MinTime(1.0);

}  // namespace
}  // namespace uchiko
