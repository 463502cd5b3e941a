// The code of flow/auto_test.h; the build reads every *_test.cpp as a test file, hence the name.
#include "flow/auto_test.h"

#include "platform/monotonic_counter.h"

namespace uchiko {

namespace {

constexpr uint32_t kSeed = 1;

class CTickCountClock final : public CClock {
public:
  uint32_t Now() override { return MillisecondTicks(); }
};

CClock& TickCount() {
  static CTickCountClock clock;
  return clock;
}

}  // namespace

CAutoTest::CAutoTest() : CAutoTest(TickCount()) {}

CAutoTest::CAutoTest(CClock& ticks) : ticks_(ticks) { random_.Seed(kSeed); }

void CAutoTest::StartEndurance() {
  Clear();
  mode_ = 1;
}

void CAutoTest::Clear() {
  queue_.clear();
  waiting_ = false;
  wakeUp_ = 0;
}

void CAutoTest::Push(uint32_t kind, uint32_t param1, uint32_t param2) {
  if (mode_ == 0) return;
  queue_.push_back(TAutoTestMsg{kind, param1, param2, 0});
}

void CAutoTest::PushKey(uint32_t waitMs, uint32_t kind, uint32_t param1, uint32_t param2) {
  if (mode_ == 0) return;
  Push(kAutoWait, waitMs, 0);
  Push(kind, param1, param2);
}

TAutoTestMsg CAutoTest::Front() const {
  if (mode_ == 0 || queue_.empty()) return TAutoTestMsg{};
  return queue_.front();
}

void CAutoTest::Pop() {
  if (mode_ == 0 || queue_.empty()) return;
  queue_.pop_front();
}

void CAutoTest::Tick() {
  if (ticking_) return;
  ticking_ = true;
  const uint32_t now = ticks_.Now();
  if (waiting_) {
    // Signed difference: a wait that spans the timer's wrap still lasts its time.
    if (static_cast<int32_t>(now - wakeUp_) >= 0) {
      waiting_ = false;
      wakeUp_ = 0;
      Pop();
    }
  } else if (const TAutoTestMsg head = Front(); head.kind == kAutoWait) {
    waiting_ = true;
    wakeUp_ = now + head.param1;
  }
  ticking_ = false;
}

uint32_t CAutoTest::MsUntilDue() const {
  if (mode_ == 0 || queue_.empty()) return UINT32_MAX;
  if (!waiting_) return 0;
  const int32_t left = static_cast<int32_t>(wakeUp_ - ticks_.Now());
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

bool CAutoTest::NextKey(TAutoTestMsg& key) {
  Tick();
  const TAutoTestMsg head = Front();
  if (head.kind != kAutoKey) return false;
  Pop();
  key = head;
  return true;
}

uint32_t CAutoTest::Random(uint32_t n) { return RandomBelow(random_, n); }

void CAutoTest::TitleScript() { Script(false); }
void CAutoTest::ResultScript() { Script(true); }

void CAutoTest::Script(bool result) {
  if (mode_ != 1) return;
  Clear();
  if (Random(3) != 0) {
    const uint32_t n = Random(3);
    for (uint32_t i = 0; i < 2 * n + 2; ++i) PushKey(Random(20) + 10, kAutoKey, kAutoVkRight, kAutoKeyDown);
  }
  const uint32_t wait = result ? Random(20) + 1000 : Random(10) * 20 + 100;
  // Space as a key-down: the window drops character messages, so a Space sent as a character
  // would never start a run or leave the result screen.
  PushKey(wait, kAutoKey, kAutoVkSpace, kAutoKeyDown);
}

CAutoTest& AutoTest() {
  static CAutoTest driver;
  return driver;
}

}  // namespace uchiko
