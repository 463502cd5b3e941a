// The key-definition engine answers every key event (press and release) with Feed and Judge.
// A judgement that does not match at once searches one key ahead through prefix keymaps; deep
// and cyclic prefix chains, and long parent chains, must keep each key event under 50 µs at
// the 99th percentile; only a file made to outlast the search (BM_MayuLookAheadGivesUp) may
// take longer, up to the look-ahead's bound. Each benchmark plays a fixed key sequence and
// reports the latency of single key events (p50_us, p99_us, max_us) besides the time per
// whole sequence.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/key_definition_samples.h"
#include "input/key_method_mayu.h"
#include "input/key_names.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "platform/file_system.h"
#include "sources/word_stage.h"
#include "support/debug_output.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

using M = CKeyMethodMayu;

// One key event with the expected text the typing state would pass with it.
struct TEventStep {
  TKeyState ks;
  str expected;
};

struct TScenario {
  CRoma roma;
  std::vector<TEventStep> steps;
  bool clearOnMatch = true;
};

std::shared_ptr<const CKeyNames> LetterNames() {
  auto n = std::make_shared<CKeyNames>();
  strs lines;
  for (char c = 'A'; c <= 'Z'; ++c) lines.Add(Format("%c 0x%02X", c, c));
  for (char c = '0'; c <= '9'; ++c) lines.Add(Format("%c 0x%02X", c, c));
  for (int i = 0; i < 10; ++i) lines.Add(Format("LOCK%d 0x%X", i, 0x20000 + i));
  lines.Add("Shift 0x10");
  lines.Add("Slash 0xBF");
  n->Load(lines);
  return n;
}

// The holder with a key-definition method that reads names from `names`.
bool Install(CRoma& roma, const strs& lines, std::shared_ptr<const CKeyNames> names) {
  strs header;
  header.Add("\t<romtype mayu>");
  if (!roma.LoadLines(header, "bench")) return false;
  auto* m = dynamic_cast<M*>(roma.Method());
  if (!m) return false;
  *m = M(std::move(names));
  if (!m->Load(lines)) return false;
  roma.Reset();
  return true;
}

strs FileLines(const std::string& utf8Body) {
  strs lines;
  SplitLines(lines, Utf8ToSjis("\t<romtype mayu>\n" + utf8Body));
  return lines;
}

TKeyState Press(uint32_t vk) { return TKeyState(vk); }
TKeyState Release(uint32_t vk) {
  TKeyState ks;
  ks[vk] = TKeyState::kReleased;
  return ks;
}

// Filler definitions that never match the expected text.
std::string Filler(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Format("%c-%c = ぬ\n", '0' + i % 10, 'A' + (i / 10) % 26);
  return out;
}

double ThreadCpuMicroseconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Plays the scenario once per iteration, timing every key event in wall-clock time and in
// the thread's processor time (which leaves out the time the thread was not running).
void Play(benchmark::State& state, TScenario& sc) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    sc.roma.Reset();
    for (const TEventStep& s : sc.steps) {
      double c0 = ThreadCpuMicroseconds();
      auto t0 = Clock::now();
      sc.roma.Feed(s.ks, s.expected);
      int j = sc.roma.Judge(s.expected, false);
      if (j > 0 && sc.clearOnMatch) sc.roma.Clear();
      auto t1 = Clock::now();
      double c1 = ThreadCpuMicroseconds();
      benchmark::DoNotOptimize(j);
      wall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      cpu.push_back(c1 - c0);
    }
  }
  auto at = [](std::vector<double>& v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
  };
  state.counters["p50_us"] = at(wall, 0.50);
  state.counters["p99_us"] = at(wall, 0.99);
  state.counters["p99_cpu_us"] = at(cpu, 0.99);
  state.counters["max_cpu_us"] = at(cpu, 1.0);
  state.counters["events"] = static_cast<double>(sc.steps.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sc.steps.size()));
}

// ---------------------------------------------------------------- JIS kana layout

// The shipped word list typed on the shipped JIS kana layout, keys planned from the layout's
// own definitions: a kana typed plain or with Shift, voiced kana as kana + ゛ or ゜.
void BM_MayuJisKanaWordList(benchmark::State& state) {
  static TScenario sc;
  static bool ready = false;
  if (!ready) {
    SetProgramFolder(UCHIKO_PROGRAM_DIR);
    auto names = std::make_shared<CKeyNames>();
    strs def, words;
    CWordStage list;
    if (!names->LoadFile(KeyNameFilePath()) ||
        ReadLines(def, Utf8ToSjis("ローマ字\\kana_jis.def")) != 0 ||
        ReadLines(words, Utf8ToSjis("問題\\j_日本語.mon")) != 0 || !list.Load(words, 0) ||
        !Install(sc.roma, def, names)) {
      state.SkipWithError("program folder data missing");
      return;
    }
    const auto& m = dynamic_cast<const M&>(*sc.roma.Method());
    // character -> (key, shift) from the GLOBAL keymap
    std::map<str, std::pair<uint32_t, bool>> keyOf;
    const uint32_t shift = names->Code("Shift");
    for (const auto& [p, events] : m.FindKeymap(M::kGlobal)->defs) {
      if (events.size() != 1 || events[0].kind != M::kEventChar) continue;
      bool shifted = p.mods == M::TModSet{shift};
      if (!p.mods.empty() && !shifted) continue;
      keyOf.emplace(CodeToText(events[0].value), std::make_pair(p.key, shifted));
    }
    str voiced = Utf8ToSjis("がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ");
    str plain = Utf8ToSjis("かきくけこさしすせそたちつてとはひふへほはひふへほ");
    str text;
    for (int w = 0; w < list.Count(); ++w) text += list.WordText(w);
    str rest = ToHiragana(text);
    while (!rest.empty()) {
      str expected = SubChars(rest, 0, 16);
      str ch = SubChars(rest, 0, 1);
      std::vector<std::pair<str, bool>> parts;  // characters to type, then whether a mark
      size_t at = voiced.find(ch);
      if (at != str::npos && at % 2 == 0) {
        parts.push_back({plain.substr(at, 2), false});
        parts.push_back({Utf8ToSjis(at / 2 >= 20 ? "゜" : "゛"), true});
      } else {
        parts.push_back({ch, false});
      }
      for (const auto& [c, mark] : parts) {
        auto it = keyOf.find(c);
        if (it == keyOf.end()) continue;
        auto [vk, shifted] = it->second;
        TKeyState down = Press(vk), up = Release(vk);
        if (shifted) {
          sc.steps.push_back({Press(shift), expected});
          down[shift] = up[shift] = TKeyState::kDown;
        }
        sc.steps.push_back({down, expected});
        sc.steps.push_back({up, expected});
        if (shifted) sc.steps.push_back({Release(shift), expected});
      }
      rest.erase(0, ch.size());
    }
    ready = true;
  }
  Play(state, sc);
}
BENCHMARK(BM_MayuJisKanaWordList)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- generated files

// A chain of prefix keymaps M0 -> M1 -> ... with the voiced mark at its end, 40 filler
// definitions in each. The typed か does not match が, so every judgement searches the chain.
// The search follows the chain to its end however long it is: the mark is found.
void BM_MayuDeepPrefixChain(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::string file = "K = か\nP = &Prefix(M0)\n";
  for (int i = 0; i < depth; ++i) {
    file += Format("keymap M%d\n", i) + Filler(40);
    file += i + 1 < depth ? Format("P = &Prefix(M%d)\n", i + 1) : std::string("D = ゛\n");
  }
  TScenario sc;
  if (!Install(sc.roma, FileLines(file), LetterNames())) {
    state.SkipWithError("load failed");
    return;
  }
  str expected = Utf8ToSjis("がくがくがく");
  sc.steps.push_back({Press('K'), expected});
  sc.steps.push_back({Release('K'), expected});
  // Walk down the chain with real keys; every judgement searches the rest of it.
  for (int i = 0; i < std::min(depth, 64); ++i) {
    sc.steps.push_back({Press('P'), expected});
    sc.steps.push_back({Release('P'), expected});
  }
  sc.clearOnMatch = false;
  Play(state, sc);
}
BENCHMARK(BM_MayuDeepPrefixChain)->Arg(8)->Arg(31)->Arg(500)->Unit(benchmark::kMicrosecond);

// Every keymap enters every other one, and a lock toggle doubles the states: a search of
// every way would not end. The expected text is out of reach: without marks no keymap can
// change the typed text, and with marks (second argument 1, every definition also changes the
// text) none can take a character back, which the look-ahead sees before it searches.
void BM_MayuCyclicPrefixes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string mark = state.range(1) ? "゛ " : "";
  std::string file = "K = か\nA = &Prefix(C0)\nB = &Prefix(C1)\n";
  for (int i = 0; i < n; ++i) {
    file += Format("keymap C%d\n", i) + Filler(20);
    for (int j = 0; j < n; ++j)
      if (j != i) file += Format("%c = %s&Prefix(C%d)\n", 'A' + j % 26, mark.c_str(), j);
    file += "Shift-Z = &Toggle(LOCK1) &Prefix(C0)\nShift-Y = &Toggle(LOCK2) &Prefix(C1)\n";
  }
  TScenario sc;
  if (!Install(sc.roma, FileLines(file), LetterNames())) {
    state.SkipWithError("load failed");
    return;
  }
  str expected = Utf8ToSjis("さ");
  sc.steps.push_back({Press('K'), expected});
  for (int i = 0; i < 64; ++i) {
    sc.steps.push_back({Press('A' + i % 2), expected});
    sc.steps.push_back({Release('A' + i % 2), expected});
  }
  sc.clearOnMatch = false;
  Play(state, sc);
}
BENCHMARK(BM_MayuCyclicPrefixes)
    ->Args({4, 0})
    ->Args({24, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMicrosecond);


// か then the mark for every が of the text: each key event of か searches the prefix keymaps.
void BM_MayuManyPrefixKeymaps(benchmark::State& state) {
  TScenario sc;
  if (!Install(sc.roma, FileLines(ManyPrefixKeymaps(static_cast<int>(state.range(0)), 92)),
               LetterNames())) {
    state.SkipWithError("load failed");
    return;
  }
  str expected = Utf8ToSjis("がががががががが");
  for (int i = 0; i < 32; ++i) {
    for (uint32_t vk : {uint32_t('K'), uint32_t(0xBF)}) {
      sc.steps.push_back({Press(vk), expected});
      sc.steps.push_back({Release(vk), expected});
    }
  }
  Play(state, sc);
  // Every が must be typed: a judgement cut short would leave misses.
  sc.roma.Reset();
  int misses = 0;
  for (const TEventStep& s : sc.steps) {
    sc.roma.Feed(s.ks, s.expected);
    int j = sc.roma.Judge(s.expected, false);
    misses += j < 0;
    if (j > 0) sc.roma.Clear();
  }
  state.counters["misses"] = misses;
}
BENCHMARK(BM_MayuManyPrefixKeymaps)->Arg(20)->Arg(24)->Unit(benchmark::kMicrosecond);

// Every keymap enters every other one, typing or taking back a character on the way: more ways
// than any search can try, and an expected text none of them reaches. Each judgement runs
// until the look-ahead gives up: the most one key event can cost.
void BM_MayuLookAheadGivesUp(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string file = "K = か\nA = &Prefix(C0)\n";
  for (int i = 0; i < n; ++i) {
    file += Format("keymap C%d\n", i);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      file += Format("%c = ゐ &Prefix(C%d)\n", 'A' + j, j);
      file += Format("Shift-%c = BS &Prefix(C%d)\n", 'A' + j, j);
    }
  }
  TScenario sc;
  if (!Install(sc.roma, FileLines(file), LetterNames())) {
    state.SkipWithError("load failed");
    return;
  }
  str expected = Utf8ToSjis("さ");
  for (int i = 0; i < 4; ++i) {
    sc.steps.push_back({Press('K'), expected});
    sc.steps.push_back({Release('K'), expected});
  }
  sc.clearOnMatch = false;
  // The note of each search that gives up would flood the output.
  Cdprintf::Sink old = Cdprintf::SetSink([](const str&) {});
  Play(state, sc);
  Cdprintf::SetSink(old);
}
BENCHMARK(BM_MayuLookAheadGivesUp)->Arg(10)->Unit(benchmark::kMillisecond);

// A long chain of parent keymaps ending in a keymap that is its own parent; the current
// keymap is the last child, the keys are defined nowhere, so every key searches the chain.
void BM_MayuParentChain(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::string file = "keymap Self : Self\nK = か\n";
  for (int i = 0; i < depth; ++i)
    file += Format("keymap P%d : %s\n", i, i ? Format("P%d", i - 1).c_str() : "Self") + Filler(10);
  file += "keymap Global\nP = &Prefix(" + Format("P%d", depth - 1) + ")\n";
  TScenario sc;
  if (!Install(sc.roma, FileLines(file), LetterNames())) {
    state.SkipWithError("load failed");
    return;
  }
  str expected = Utf8ToSjis("かか");
  sc.steps.push_back({Press('P'), expected});
  for (int i = 0; i < 64; ++i) {
    sc.steps.push_back({Press('X'), expected});
    sc.steps.push_back({Release('X'), expected});
  }
  sc.clearOnMatch = false;
  Play(state, sc);
}
BENCHMARK(BM_MayuParentChain)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace uchiko
