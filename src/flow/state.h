// The practice flow as a small state machine: exactly one screen state (title, typing,
// result) is current; CMain forwards key events and frame ticks to it, switches when it names
// a successor, and is the one place through which the window and dialogs change the shared
// practice context.
#pragma once

#include <cstdint>
#include <memory>

#include "flow/rule.h"
#include "input/key_state.h"
#include "support/ini_file.h"
#include "support/text.h"

class QImage;

namespace uchiko {

class CState;

// MsUntilFrame of a state that needs no frame ticks until the next key.
constexpr uint32_t kNoFrame = 0xFFFFFFFFu;

// A function that constructs the next state.
using TStateFactory = std::unique_ptr<CState> (*)();

// State flags.
constexpr int SF_REPAINT = 1;  // in TStepResult::flags: the bitmap changed
constexpr int SF_IN_RUN = 2;   // from GetFlags: a practice run is in progress

struct TStepResult {
  int flags = 0;
  TStateFactory next = nullptr;  // null: stay
};

class CState {
public:
  virtual ~CState() = default;
  virtual int GetFlags() { return 0; }
  virtual TStepResult OnKey(const TKeyState& ks) { return {}; }
  virtual TStepResult OnFrame() { return {}; }
  // After a font, colour or width change: rebuild and redraw into the bitmap.
  virtual void Refresh() {}
  // Game-clock milliseconds until OnFrame next has something to do (0: now), or kNoFrame.
  // The window sleeps until then instead of polling.
  virtual uint32_t MsUntilFrame() { return 0; }

  // Frame ticks this state has received; CMain counts them after each OnFrame.
  uint32_t frameCount = 0;
};

std::unique_ptr<CState> MakeTitle();
std::unique_ptr<CState> MakeGame();
std::unique_ptr<CState> MakeResult();

class CMain {
public:
  CMain() = default;
  ~CMain() { End(); }
  CMain(const CMain&) = delete;
  CMain& operator=(const CMain&) = delete;

  // Initialises the practice context and shows the title.
  void Start();
  void End();
  // The step's flags, with SF_REPAINT added when the state switched.
  int OnKey(const TKeyState& ks);
  int OnFrame();
  int GetFlags();
  // The current state's MsUntilFrame (kNoFrame without a state).
  uint32_t MsUntilFrame();

  // Opens a problem file and restarts the title (also when opening failed). False when the
  // file could not be opened.
  bool OpenSource(const str& path, int flags);
  const str& SourceFileName() const;
  // Ignored during a run and when the rule is already in force; otherwise restarts the title.
  void SetRule(const TRule& rule);
  TRule GetRule() const;
  bool LoadKeyMethod(const str& path);
  const str& KeyMethodFile() const;
  void SetWeakCriterion(double criterion);
  double GetWeakCriterion() const;
  void SetOvercomeThreshold(int threshold);
  int GetOvercomeThreshold() const;
  // Platform colour values; redraws only when one of them changed.
  void SetColors(uint32_t text, uint32_t bar, uint32_t back);
  void SetFont(const TFontDesc& font);
  const TFontDesc& GetFont() const;
  // Clamped to 4..99.
  void SetDispWidth(int width);
  int GetDispWidth() const;
  const QImage& Bitmap() const;

  // The current state, for tests and tools.
  CState* State() const { return state_.get(); }

private:
  int Switch(const TStepResult& step);
  void RestartTitle();
  void RefreshAll();

  std::unique_ptr<CState> state_;
};

}  // namespace uchiko
