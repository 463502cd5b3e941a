/*
 * `CMain` owns the one current `CState`. `OnKey` and `OnFrame` forward to it, and `Switch`
 * replaces it when the returned step names a factory. The setters change the shared `Global()`
 * context. Rule and file changes restart the title state, while font, colour and width changes
 * refresh the context and then the state. Before `Start` there is no state, so events return 0 and
 * `MsUntilFrame` returns `kNoFrame`.
 */
#include "flow/state.h"

#include <algorithm>

#include "flow/global.h"

namespace uchiko {

void CMain::Start() {
  Global().Init();
  state_ = MakeTitle();
}

// Releasing the state here leaves event calls returning 0 until `Start` runs again.
void CMain::End() { state_.reset(); }

int CMain::Switch(const TStepResult& step) {
  // A null factory means the state stays, and nothing is reported.
  if (!step.next) return 0;
  // The old state goes first: a state that ends a run has written all its successor needs.
  state_.reset();
  state_ = step.next();
  return 1;
}

int CMain::OnKey(const TKeyState& ks) {
  if (!state_) return 0;
  const TStepResult step = state_->OnKey(ks);
  // `Switch` returns 1, which is `SF_REPAINT`, so a switch adds the repaint bit to the key step's
  // flags.
  return step.flags | Switch(step);
}

int CMain::OnFrame() {
  if (!state_) return 0;
  const TStepResult step = state_->OnFrame();
  // The frame is counted on the state that handled it, before any switch replaces that state.
  state_->frameCount += 1;
  Switch(step);
  // Only the state's own flags are returned; a switch here adds no bit.
  return step.flags;
}

int CMain::GetFlags() { return state_ ? state_->GetFlags() : 0; }

uint32_t CMain::MsUntilFrame() { return state_ ? state_->MsUntilFrame() : kNoFrame; }

void CMain::RestartTitle() {
  // The old state is destroyed before the new title is built.
  state_.reset();
  state_ = MakeTitle();
}

bool CMain::OpenSource(const str& path, int flags) {
  const bool opened = Global().stage.Open(path, flags);
  // The title restarts even when opening failed.
  RestartTitle();
  return opened;
}

const str& CMain::SourceFileName() const { return Global().stage.FileName(); }

void CMain::SetRule(const TRule& rule) {
  // A rule change is dropped while a run is in progress.
  if (GetFlags() & SF_IN_RUN) return;
  if (rule == Global().rule) return;
  Global().rule = rule;
  RestartTitle();
}

TRule CMain::GetRule() const { return Global().rule; }

bool CMain::LoadKeyMethod(const str& path) { return Global().keyMethod.LoadFile(path); }

const str& CMain::KeyMethodFile() const { return Global().keyMethod.FileName(); }

void CMain::SetWeakCriterion(double criterion) { Global().weakCriterion = criterion; }
double CMain::GetWeakCriterion() const { return Global().weakCriterion; }
void CMain::SetOvercomeThreshold(int threshold) { Global().SetOvercomeThreshold(threshold); }
int CMain::GetOvercomeThreshold() const { return Global().OvercomeThreshold(); }

void CMain::RefreshAll() {
  // The context is rebuilt first, so the state redraws from the new font, colours and width.
  Global().Refresh();
  if (state_) state_->Refresh();
}

void CMain::SetColors(uint32_t text, uint32_t bar, uint32_t back) {
  CGlobal& g = Global();
  bool changed = false;
  // The comma operator performs both assignments under the one `if`.
  if (g.font.color != text) g.font.color = text, changed = true;
  if (g.barColor != bar) g.barColor = bar, changed = true;
  if (g.backColor != back) g.backColor = back, changed = true;
  if (changed) RefreshAll();
}

void CMain::SetFont(const TFontDesc& font) {
  Global().font = font;
  RefreshAll();
}

const TFontDesc& CMain::GetFont() const { return Global().font; }

void CMain::SetDispWidth(int width) {
  Global().dispWidth = std::clamp(width, CGlobal::kMinDispWidth, CGlobal::kMaxDispWidth);
  RefreshAll();
}

int CMain::GetDispWidth() const { return Global().dispWidth; }

const QImage& CMain::Bitmap() const { return Global().bitmap; }

}  // namespace uchiko
