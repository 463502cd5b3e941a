/*
 * Plays whole runs of the game without a window for the tool. PlayCycles builds the global state,
 * a manual clock and CMain, then loads the method, colours, rule and problem file. For each run it
 * waits on the title, starts with Space and plays the game, using the automatic typist (AutoRun)
 * or a given key list (KeyRun). It then collects the report and result lines and leaves the result
 * screen. CDriver advances the clock in 10 ms passes, feeds keys through one simulated keyboard,
 * and can save pictures as PNG files.
 */
#include "tool/play_driver.h"

#include <QImage>

#include <memory>

#include "flow/clock.h"
#include "flow/global.h"
#include "flow/state.h"
#include "flow/title_state.h"
#include "input/auto_typist.h"
#include "input/keyboard.h"
#include "input/key_state.h"
#include "sources/random.h"
#include "support/encoding.h"

namespace uchiko::tool {

namespace {

// The idle loop's pass, on the simulated clock.
constexpr uint32_t kFrameMs = 10;
// Drawings of the title and result screens before their picture is taken.
constexpr uint32_t kPictureDraws = 40;
// The see-through background colour handed to SetColors.
constexpr uint32_t kCream = 0xF0FBFF;
// Backspaces tried to correct one wrong key in Backspace mode.
constexpr int kMaxBackspaces = 32;

class CDriver {
public:
  // keyboard_ is declared before scope_ and input_, so it is built first and they take its address
  // once it exists.
  CDriver(CMain& main, CManualClock& clock, bool japanese, std::string pngDir)
      : main_(main), clock_(clock), keyboard_(japanese ? kJapaneseKeyboardType : 0),
        scope_(&keyboard_), pngDir_(std::move(pngDir)) {}

  // Idle passes for ms milliseconds; returns the drawings made.
  uint32_t Wait(uint32_t ms) {
    // Splits ms into passes of at most kFrameMs. For example, 25 ms makes passes of 10, 10 and 5,
    // and each pass whose result has SF_REPAINT counts as one drawing. With 0 ms no pass is made.
    uint32_t draws = 0;
    while (ms > 0) {
      const uint32_t step = std::min(ms, kFrameMs);
      clock_.Advance(step);
      if (main_.OnFrame() & SF_REPAINT) ++draws;
      ms -= step;
    }
    return draws;
  }
  // Idle passes until `count` drawings were made.
  void WaitForDraws(uint32_t count) {
    // Waits one pass at a time until at least count drawings have been made.
    for (uint32_t draws = 0; draws < count;) draws += Wait(kFrameMs);
  }

  // Changes the key, updates the key state from the keyboard, then hands the resulting event to
  // the main loop.
  void Key(uint8_t vk, bool down) {
    down ? keyboard_.Press(vk) : keyboard_.Release(vk);
    input_.Update(vk);
    main_.OnKey(input_.Event());
  }
  // Presses the keys in order and releases them in reverse, so {Shift, A} gives +Shift +A -A
  // -Shift. keys must not be empty.
  void Stroke(const std::vector<uint8_t>& keys) {
    for (uint8_t k : keys) Key(k, true);
    Key(keys.back(), false);
    for (size_t i = keys.size() - 1; i-- > 0;) Key(keys[i], false);
  }

  // Null once the state is no longer a game, which the run loops use to see that the run has
  // ended.
  CsGame* Game() const { return dynamic_cast<CsGame*>(main_.State()); }

  // Saves the current bitmap as, for example, run1-title.png. Without a picture folder nothing is
  // saved.
  void Picture(const char* what, unsigned run) {
    if (pngDir_.empty()) return;
    const std::string path = pngDir_ + "/" + Format("run%u-%s.png", run, what);
    main_.Bitmap().save(QString::fromStdString(path), "PNG");
  }

private:
  CMain& main_;
  CManualClock& clock_;
  CSimulatedKeyboard keyboard_;
  CKeyboardSourceScope scope_;
  CKeyInput input_{&keyboard_};
  std::string pngDir_;
};

// The holder as the next key will meet it: without Backspace mode the run removes wrong
// input before judging the key.
std::unique_ptr<CRoma> Probe(const CsGame& game, bool correction) {
  // The clone is returned unchanged in Backspace mode or when the last key was not a miss.
  // Otherwise it is fed Backspaces, at most kMaxAutoCorrections times, until it judges the
  // expected text as fitting.
  std::unique_ptr<CRoma> probe = Global().keyMethod.Clone();
  if (!probe || correction || game.LastJudge() >= 0) return probe;
  const str expected = game.Expected();
  const TKeyState back(kVkBack);
  for (int i = 0; i < kMaxAutoCorrections; ++i) {
    probe->Feed(back, expected);
    if (probe->Judge(expected, correction) >= 0) break;
  }
  return probe;
}

// Plays until the state stops being a game. Each pass of the loop looks again at the current typed
// count.
void AutoRun(CDriver& d, const TPlayOptions& o, unsigned run, std::vector<std::string>& notes) {
  const bool bs = o.rule.bs;
  const CAutoTypist typist(Global().keyMethod);
  std::set<uint32_t> missed, paused;
  bool firstPicture = false, halfPicture = false;
  while (CsGame* game = d.Game()) {
    const uint32_t c = game->Typed();
    // At the abort count it waits one key's time and presses Esc, which ends the run.
    if (c >= o.abortAt) {
      d.Wait(o.msPerKey);
      d.Stroke({kVkEscape});
      return;
    }
    // A pause and a miss each happen once per typed count, because the sets record the counts
    // already used.
    if (auto it = o.pauseAt.find(c); it != o.pauseAt.end() && paused.insert(c).second)
      d.Wait(it->second);
    if (o.missAt.count(c) && missed.insert(c).second) {
      std::unique_ptr<CRoma> probe = Probe(*game, bs);
      const TStroke* wrong = probe ? typist.Wrong(*probe, game->Rest(), bs) : nullptr;
      if (wrong) {
        d.Wait(o.msPerKey);
        d.Stroke(wrong->keys);
        // In Backspace mode the wrong key stays, so Backspace is pressed until the last judge is
        // no longer a miss, up to 32 times. The continue then decides afresh from the new state.
        for (int i = 0; bs && i < kMaxBackspaces && (game = d.Game()) && game->LastJudge() < 0; ++i) {
          d.Wait(o.msPerKey);
          d.Stroke({kVkBack});
        }
        continue;
      }
      notes.push_back(Format("every key fits before character %u", c));
    }
    std::unique_ptr<CRoma> probe = Probe(*game, bs);
    std::vector<const TStroke*> path;
    if (probe) path = typist.Next(*probe, game->Rest(), bs);
    // If no keys lead on, it notes up to eight characters of the rest and ends the run with Esc.
    if (path.empty()) {
      notes.push_back(SjisToUtf8(Format("no keys type %s", SubChars(game->Rest(), 0, 8).c_str())));
      d.Wait(o.msPerKey);
      d.Stroke({kVkEscape});
      return;
    }
    for (const TStroke* s : path) {
      d.Wait(o.msPerKey);
      d.Stroke(s->keys);
      game = d.Game();
      if (!game) return;
      if (!firstPicture) {
        firstPicture = true;
        d.Picture("game-first-key", run);
      }
      // Widened to 64 bits so typed*2 cannot overflow. 5 typed of 10 gives 10 >= 10, which takes
      // the half picture.
      if (!halfPicture && uint64_t{game->Typed()} * 2 >= game->Target()) {
        halfPicture = true;
        d.Picture("game-half", run);
      }
    }
  }
}

// Waits one key's time before each press only, so a release follows its press at once.
void KeyRun(CDriver& d, const TPlayOptions& o, unsigned run) {
  bool firstPicture = false;
  for (const TKeyStep& k : o.keys) {
    if (!d.Game()) return;
    if (k.down) d.Wait(o.msPerKey);
    d.Key(k.vk, k.down);
    if (!firstPicture && d.Game()) {
      firstPicture = true;
      d.Picture("game-first-key", run);
    }
  }
  // If the keys run out while the game is still on, Esc ends the run.
  if (d.Game()) {
    d.Wait(o.msPerKey);
    d.Stroke({kVkEscape});
  }
}

}  // namespace

bool PlayCycles(const TPlayOptions& o, std::vector<TPlayedRun>& runs, std::string& error,
                std::vector<std::string>& notes) {
  // The global state and the clock scope are made before CMain, which runs on them.
  CGlobal global;
  CManualClock clock;
  CGameClockScope clockScope(&clock);
  CMain main;
  main.Start();
  if (!main.LoadKeyMethod(o.method)) {
    error = "cannot load the input method " + SjisToUtf8(o.method);
    return false;
  }
  // The colours the window picks on a light desktop: black text, a light grey track, cream
  // as the see-through background.
  main.SetColors(0x000000, 0xCCCCCC, kCream);
  main.SetRule(o.rule);
  if (o.width > 0) main.SetDispWidth(o.width);
  if (!main.OpenSource(o.problem, 0)) {
    error = "cannot open the problem file " + SjisToUtf8(o.problem);
    return false;
  }
  if (global.stage.IsEmpty()) {
    error = "the problem file " + SjisToUtf8(o.problem) + " has no words";
    return false;
  }
  // SeedOnFirstDraw is called before the given seed is set.
  if (o.seeded) {
    // The first text request would seed from the start-up checksum; the given seed wins.
    SeedOnFirstDraw();
    GlobalRandom().Seed(o.seed);
  }
  // With the automatic typist, the layout comes from the method. Otherwise it comes from the
  // option.
  const bool japanese =
      o.autoType ? CAutoTypist(global.keyMethod).JapaneseLayout() : o.keysJapanese;
  CDriver d(main, clock, japanese, o.pngDir);
  for (unsigned run = 1; run <= o.runs; ++run) {
    d.WaitForDraws(kPictureDraws);
    d.Picture("title", run);
    // A Space press must leave the title for a game. Its release is sent only after that check.
    d.Key(kVkSpace, true);
    if (!d.Game()) {
      error = "the title did not start a run";
      return false;
    }
    d.Key(kVkSpace, false);
    o.autoType ? AutoRun(d, o, run, notes) : KeyRun(d, o, run);
    TPlayedRun played{LastRunReport(), {}};
    // Only a result screen gets result lines and a picture, and Space leaves it.
    if (dynamic_cast<CsResult*>(main.State())) {
      played.resultLines = ResultLines();
      d.WaitForDraws(kPictureDraws);
      d.Picture("result", run);
      d.Stroke({kVkSpace});
    }
    runs.push_back(std::move(played));
    // Every run must end back on the title, or the next run could not start.
    if (!dynamic_cast<CsTitle*>(main.State())) {
      error = "the run did not come back to the title";
      return false;
    }
  }
  return true;
}

// For example "run: finished, typed 3 of 3, misses 0, time 1200 ms". The store flags, as eight hex
// digits, follow only for a finished run.
str RunLines(const TPlayedRun& run) {
  const TRunReport& r = run.report;
  const char* end = r.end == TRunEnd::Finished   ? "finished"
                    : r.end == TRunEnd::GameOver ? "game over"
                                                 : "aborted";
  str out = "text: " + r.text + "\n";
  out += Format("run: %s, typed %u of %u, misses %u, time %u ms\n", end, r.typed, r.target,
                r.misses, r.timeMs);
  if (r.end == TRunEnd::Finished) out += Format("store: 0x%08X\n", r.storeFlags);
  for (const str& line : run.resultLines) out += "result: " + line + "\n";
  return out;
}

}  // namespace uchiko::tool
