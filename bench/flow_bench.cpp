// The practice flow as the window drives it, through CMain on the offscreen bitmap at display
// width 99 (the widest): one key event of a run (median <= 50 us, p99 <= 200 us), keys near
// the start of a 42195-character run against keys of a 50-character run (p99 within 1.5x),
// one drawing tick of the title (median <= 50 us) and the Space that starts a 42195-character
// run (<= 100 ms). Each benchmark times every event by hand and reports the median and the
// 99th percentile as counters; strokes are found before the keys are timed. The key that
// finishes a run stores the record and writes the weak lists (milliseconds of file work): it
// is reported apart as finish_*, though the Time column still includes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/clock.h"
#include "flow/game_state.h"
#include "flow/global.h"
#include "flow/state.h"
#include "flow/title_state.h"
#include "input/auto_typist.h"
#include "input/keyboard.h"
#include "input/key_state.h"
#include "platform/file_system.h"
#include "records/record.h"
#include "records/record_store.h"
#include "sources/random.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kJapanese = "問題\\j_日本語.mon";
const char* const kEnglish = "問題\\e_English.mon";
// What a run needs from the shipped folder, as native relative paths.
const char* const kDataFiles[] = {"問題/j_日本語.mon", "問題/e_English.mon", "ローマ字/msime.rom"};

// Game time between key events: a brisk typist.
constexpr uint32_t kMsPerEvent = 60;

double Us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Per-event times; the percentiles become counters named after `name`.
class CSamples {
public:
  void Add(double us) { us_.push_back(us); }
  size_t Size() const { return us_.size(); }
  void Report(benchmark::State& state, const std::string& name) {
    if (us_.empty()) return;
    std::sort(us_.begin(), us_.end());
    state.counters[name + "median_us"] = us_[us_.size() / 2];
    state.counters[name + "p99_us"] = us_[std::min(us_.size() - 1, us_.size() * 99 / 100)];
    state.counters[name + "max_us"] = us_.back();
    state.counters[name + "n"] = static_cast<double>(us_.size());
  }

private:
  std::vector<double> us_;
};

// A program folder of its own with copies of the shipped files, so records and weak lists
// written by finished runs never reach the shipped folder.
class CBenchFolder {
public:
  CBenchFolder() : previous_(ProgramFolder()) {
    std::string tmpl = (fs::temp_directory_path() / "uchiko-flow-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    std::error_code ec;
    for (const char* file : kDataFiles) {
      const fs::path to = fs::path(dir_) / file;
      fs::create_directories(to.parent_path(), ec);
      if (!fs::copy_file(fs::path(UCHIKO_PROGRAM_DIR) / file, to, ec)) return;
    }
    SetProgramFolder(dir_);
    ok_ = true;
  }
  ~CBenchFolder() {
    SetProgramFolder(previous_);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;
  bool Ok() const { return ok_; }

private:
  std::string previous_;
  std::string dir_;
  bool ok_ = false;
};

// The window's part: a practice context on a manual clock, key events from a simulated US
// keyboard, the title of one problem file and rule showing ten stored results.
class CFlowRig {
public:
  CFlowRig(benchmark::State& state, int width, const char* problemUtf8, TRule rule) {
    previousLocal_ = SetLocalClock([] { return TLocalTime{2026, 12, 12, 20, 0, 0}; });
    if (!folder_.Ok()) {
      state.SkipWithError("cannot copy the shipped data: build program_data first");
      return;
    }
    main_.Start();
    // The window's colours on a light desktop.
    main_.SetColors(0x000000, 0xCCCCCC, 0xF0FBFF);
    main_.SetDispWidth(width);
    main_.SetRule(rule);
    const str problem = Utf8ToSjis(problemUtf8);
    // Ten results: the title lists them and the run has a ghost to draw.
    for (int i = 0; i < 10; ++i) {
      CRecord record;
      record.count = rule.len;
      StoreResult(record, rule.len * (300.0 + 10 * i), i, problem, rule);
    }
    if (!main_.OpenSource(problem, 0) || global_.stage.IsEmpty()) {
      state.SkipWithError("cannot open the problem file");
      return;
    }
    if (main_.KeyMethodFile().empty()) {
      state.SkipWithError("the romaji table did not load");
      return;
    }
    SeedOnFirstDraw();
    GlobalRandom().Seed(1);
    typist_ = std::make_unique<CAutoTypist>(global_.keyMethod);
    ok_ = dynamic_cast<CsTitle*>(main_.State()) != nullptr;
    if (!ok_) state.SkipWithError("no title");
  }
  ~CFlowRig() {
    main_.End();
    SetLocalClock(previousLocal_);
  }

  bool Ok() const { return ok_; }
  CMain& Main() { return main_; }
  CManualClock& GameTime() { return clock_; }
  CsGame* Game() const { return dynamic_cast<CsGame*>(main_.State()); }

  // The event the window makes of a key going down or up.
  TKeyState Event(uint8_t vk, bool down) {
    down ? keyboard_.Press(vk) : keyboard_.Release(vk);
    input_.Update(vk);
    return input_.Event();
  }
  int Key(uint8_t vk, bool down) { return main_.OnKey(Event(vk, down)); }

  // Title: Space goes down (timed: the run is built), and the release is the run's first key
  // event, returned for the caller to play. False when no run began.
  bool StartRun(double& startUs, TKeyState& release) {
    const TKeyState press = Event(kVkSpace, true);
    const auto t0 = Clock::now();
    main_.OnKey(press);
    const auto t1 = Clock::now();
    startUs = Us(t1 - t0);
    release = Event(kVkSpace, false);
    return Game() != nullptr;
  }

  // Esc during a run: back to the title.
  void Abort() {
    Key(kVkEscape, true);
    Key(kVkEscape, false);
  }

  // Result screen: the drawings it insists on, then Space back to the title.
  bool BackToTitle() {
    for (int i = 0; i <= static_cast<int>(kResultMinDraws) + 1; ++i) {
      clock_.Advance(kScrollInterval);
      main_.OnFrame();
    }
    Key(kVkSpace, true);
    Key(kVkSpace, false);
    return dynamic_cast<CsTitle*>(main_.State()) != nullptr;
  }

  // The key events that type the first `chars` characters of the run (all of a shorter
  // run), found from a copy of the input method. `typed` gets the characters they type.
  bool Strokes(size_t chars, std::vector<TKeyState>& events, size_t& typed) {
    const CsGame* game = Game();
    std::unique_ptr<CRoma> probe = global_.keyMethod.Clone();
    if (!game || !probe) return false;
    chars = std::min<size_t>(chars, game->Target());
    // Only a prefix is searched, long enough that the look-ahead of every stroke is whole.
    const size_t margin = 2 * kExpectedChars;
    str rest = SubChars(game->Rest(), 0, chars + margin);
    const size_t total = CharCount(rest);
    typed = 0;
    while (typed < chars && !rest.empty()) {
      const std::vector<const TStroke*> path = typist_->Next(*probe, rest, false);
      if (path.empty()) return false;
      for (const TStroke* s : path) {
        if (PlayStroke(*probe, rest, *s, false) < 0) return false;
        events.insert(events.end(), s->events.begin(), s->events.end());
      }
      typed = total - CharCount(rest);
    }
    return true;
  }

private:
  CBenchFolder folder_;
  LocalClockFn previousLocal_;
  CManualClock clock_{1000};
  CGameClockScope clockScope_{&clock_};
  CSimulatedKeyboard keyboard_;
  CKeyboardSourceScope layout_{&keyboard_};
  CKeyInput input_{&keyboard_};
  CGlobal global_;
  CMain main_;
  std::unique_ptr<CAutoTypist> typist_;
  bool ok_ = false;
};

// Key events of runs of `len` characters, each benchmark iteration one event. Runs of more
// than `chars` characters are left with Esc after their first `chars` characters; a run that
// ends finished is timed apart (its last key stores the record and writes the weak lists).
void KeysOfRuns(benchmark::State& state, int width, const char* problem, uint32_t len,
                size_t chars) {
  CFlowRig rig(state, width, problem, TRule{len, 100, false});
  if (!rig.Ok()) return;
  CMain& main = rig.Main();
  CSamples keys, finishes, starts;
  std::vector<TKeyState> events;
  size_t next = 0, typed = 0;
  for (auto _ : state) {
    if (next == events.size()) {
      // Untimed: leave the run and begin the next one.
      if (CsGame* game = rig.Game()) {
        if (game->Typed() != typed || game->Misses() != 0) {
          state.SkipWithError("the found strokes did not type the text");
          break;
        }
        rig.Abort();
      }
      events.clear();
      next = 0;
      double startUs = 0;
      TKeyState release;
      if (!rig.StartRun(startUs, release)) {
        state.SkipWithError("Space did not start a run");
        break;
      }
      starts.Add(startUs);
      events.push_back(release);
      if (!rig.Strokes(chars, events, typed)) {
        state.SkipWithError("no strokes type the text");
        break;
      }
    }
    // The idle loop between keys moves the ghost.
    rig.GameTime().Advance(kMsPerEvent);
    main.OnFrame();

    const auto t0 = Clock::now();
    const int flags = main.OnKey(events[next]);
    const auto t1 = Clock::now();
    ++next;
    const double us = Us(t1 - t0);
    state.SetIterationTime(us * 1e-6);
    if (!(flags & SF_REPAINT)) {
      state.SkipWithError("a key event did not draw");
      break;
    }
    if (rig.Game()) {
      keys.Add(us);
      continue;
    }
    finishes.Add(us);
    if (LastRunReport().end != TRunEnd::Finished || LastRunReport().misses != 0) {
      state.SkipWithError("the run did not finish cleanly");
      break;
    }
    if (!rig.BackToTitle()) {
      state.SkipWithError("the result screen did not return to the title");
      break;
    }
    events.clear();
    next = 0;
  }
  keys.Report(state, "");
  finishes.Report(state, "finish_");
  starts.Report(state, "start_");
}

// Target 1: every key event of whole 400-character runs.
void BM_FlowKeyJapanese(benchmark::State& state) { KeysOfRuns(state, 99, kJapanese, 400, 400); }
void BM_FlowKeyEnglish(benchmark::State& state) { KeysOfRuns(state, 99, kEnglish, 400, 400); }
BENCHMARK(BM_FlowKeyJapanese)->UseManualTime()->Iterations(30000);
BENCHMARK(BM_FlowKeyEnglish)->UseManualTime()->Iterations(30000);

// Target 2: the same first 50 characters, of a 50-character run and of a 42195-character run,
// at the widest display and at the default one. At width 99 fifty one-byte characters fill
// only half of the text row, so there the long run also draws twice the glyphs; at width 20
// both rows are full and only the length of the run differs.
void BM_FlowKeyRun50Japanese(benchmark::State& state) {
  KeysOfRuns(state, static_cast<int>(state.range(0)), kJapanese, 50, 50);
}
void BM_FlowKeyRun50English(benchmark::State& state) {
  KeysOfRuns(state, static_cast<int>(state.range(0)), kEnglish, 50, 50);
}
void BM_FlowKeyRun42195Japanese(benchmark::State& state) {
  KeysOfRuns(state, static_cast<int>(state.range(0)), kJapanese, 42195, 50);
}
void BM_FlowKeyRun42195English(benchmark::State& state) {
  KeysOfRuns(state, static_cast<int>(state.range(0)), kEnglish, 42195, 50);
}
BENCHMARK(BM_FlowKeyRun50Japanese)->Arg(99)->Arg(20)->UseManualTime()->Iterations(20000);
BENCHMARK(BM_FlowKeyRun42195Japanese)->Arg(99)->Arg(20)->UseManualTime()->Iterations(20000);
BENCHMARK(BM_FlowKeyRun50English)->Arg(99)->Arg(20)->UseManualTime()->Iterations(20000);
BENCHMARK(BM_FlowKeyRun42195English)->Arg(99)->Arg(20)->UseManualTime()->Iterations(20000);

// Target 3: one drawing tick of the title, one pixel of scrolling.
void BM_FlowTitleTick(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  CFlowRig rig(state, width, kEnglish, TRule{50, 100, false});
  if (!rig.Ok()) return;
  CMain& main = rig.Main();
  if (const auto* title = dynamic_cast<const CsTitle*>(main.State()))
    state.counters["lines"] = static_cast<double>(title->Scroll().Lines().size());
  CSamples ticks;
  for (auto _ : state) {
    rig.GameTime().Advance(kScrollInterval);
    const auto t0 = Clock::now();
    const int flags = main.OnFrame();
    const auto t1 = Clock::now();
    const double us = Us(t1 - t0);
    state.SetIterationTime(us * 1e-6);
    ticks.Add(us);
    if (!(flags & SF_REPAINT)) {
      state.SkipWithError("a tick did not draw");
      break;
    }
  }
  ticks.Report(state, "");
}
BENCHMARK(BM_FlowTitleTick)->Arg(99)->Arg(20)->UseManualTime()->Iterations(20000);

// Target 4: the Space that builds a 42195-character run (text, ghost, first drawing).
void StartLongRun(benchmark::State& state, const char* problem) {
  CFlowRig rig(state, 99, problem, TRule{42195, 100, false});
  if (!rig.Ok()) return;
  CSamples starts;
  for (auto _ : state) {
    double startUs = 0;
    TKeyState release;
    if (!rig.StartRun(startUs, release)) {
      state.SkipWithError("Space did not start a run");
      break;
    }
    state.SetIterationTime(startUs * 1e-6);
    starts.Add(startUs);
    if (rig.Game()->Target() != 42195 || rig.Game()->GhostInterval() == DBL_MAX) {
      state.SkipWithError("the run is shorter than its rule or has no ghost");
      break;
    }
    rig.Main().OnKey(release);
    rig.Abort();
  }
  starts.Report(state, "");
}
void BM_FlowStart42195Japanese(benchmark::State& state) { StartLongRun(state, kJapanese); }
void BM_FlowStart42195English(benchmark::State& state) { StartLongRun(state, kEnglish); }
BENCHMARK(BM_FlowStart42195Japanese)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowStart42195English)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace uchiko
