// The resting screen and the screen after a run: one scrolling line of text each, drawn every
// 30 milliseconds.
#pragma once

#include <cstdint>

#include "flow/scroll_text.h"
#include "flow/state.h"

namespace uchiko {

// Milliseconds between drawings of the scrolling screens.
constexpr uint32_t kScrollInterval = 30;
// Ranks listed on the title.
constexpr int kTitleRanks = 10;
// Drawings the result screen shows before Enter or Space returns to the title.
constexpr uint32_t kResultMinDraws = 30;

class CsTitle : public CState {
public:
  CsTitle();
  TStepResult OnKey(const TKeyState& ks) override;
  TStepResult OnFrame() override;
  void Refresh() override { scroll_.RenderCurrent(); }
  uint32_t MsUntilFrame() override;

  const CScrollText& Scroll() const { return scroll_; }

private:
  CScrollText scroll_;
  uint32_t lastDraw_;
};

class CsResult : public CState {
public:
  CsResult();
  TStepResult OnKey(const TKeyState& ks) override;
  TStepResult OnFrame() override;
  void Refresh() override { scroll_.RenderCurrent(); }
  uint32_t MsUntilFrame() override;

  const CScrollText& Scroll() const { return scroll_; }
  uint32_t DrawCount() const { return drawCount_; }

private:
  CScrollText scroll_;
  uint32_t lastDraw_;
  uint32_t drawCount_ = 0;
};

// The lines the title scrolls, for the open problem file and the current rule.
strs TitleLines();

}  // namespace uchiko
