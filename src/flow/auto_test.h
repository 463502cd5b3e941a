// The automated input driver of the endurance test: a queue of timed key presses that the
// main window's idle loop plays into its own key handler. The title and result screens fill
// the queue when they start; the hidden debug command switches the driver on, Esc off.
#pragma once

#include <cstdint>
#include <deque>

#include "flow/clock.h"
#include "sources/random.h"

namespace uchiko {

enum : uint32_t {
  kAutoNone = 0,
  kAutoWait = 1,
  kAutoKey = 2,
};
// param2 of a key message: set = key-down of virtual key param1, clear = character param1.
constexpr uint32_t kAutoKeyDown = 1;
constexpr uint32_t kAutoVkSpace = 32;
constexpr uint32_t kAutoVkRight = 39;

struct TAutoTestMsg {
  uint32_t kind = kAutoNone;
  uint32_t param1 = 0;  // wait: milliseconds; key: the key code
  uint32_t param2 = 0;  // key: kAutoKeyDown or 0
  uint32_t param3 = 0;  // always 0
  bool operator==(const TAutoTestMsg&) const = default;
};

class CAutoTest {
public:
  // Waits are timed with the millisecond timer.
  CAutoTest();
  // Waits are timed with `ticks` (not owned), read like a 32-bit tick count.
  explicit CAutoTest(CClock& ticks);
  CAutoTest(const CAutoTest&) = delete;
  CAutoTest& operator=(const CAutoTest&) = delete;

  // 0 off, 1 endurance test. In mode 0 nothing is queued, removed or played, but the queue is
  // kept. The window sets 0 when Esc is held while the program is active.
  int Mode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  // The debug command: an empty queue, then mode 1.
  void StartEndurance();

  // Empties the queue and forgets a wait being timed (it belonged to a removed message).
  void Clear();
  // Appends a message (not in mode 0).
  void Push(uint32_t kind, uint32_t param1, uint32_t param2);
  // A wait of `waitMs` followed by the message (not in mode 0).
  void PushKey(uint32_t waitMs, uint32_t kind, uint32_t param1, uint32_t param2);
  // The oldest message; the all-zero message in mode 0 or when the queue is empty.
  TAutoTestMsg Front() const;
  // Removes the oldest message (not in mode 0).
  void Pop();
  size_t Size() const { return queue_.size(); }

  // Times the wait at the head of the queue: starts it, or removes it once its time has come.
  // A call made while another is running returns at once.
  void Tick();
  // Playback of one idle pass: Tick, then when the oldest message is a key, removes it (before
  // the caller delivers it, so a nested pass cannot deliver it again) and returns it.
  bool NextKey(TAutoTestMsg& key);
  // Milliseconds until playback has something to do: 0 when a key is at the head or a wait
  // is still to be started, the rest of a running wait, UINT32_MAX in mode 0 or when empty.
  uint32_t MsUntilDue() const;

  // A number below n from the driver's own generator (seeded 1 at construction); 0 for 0.
  uint32_t Random(uint32_t n);

  // Queued by a title screen as it starts (mode 1 only): 0, 2, 4 or 6 Right-arrow presses,
  // 10..29 ms apart, then Space after 100..280 ms.
  void TitleScript();
  // Queued by a result screen as it starts: the same, with Space after 1000..1019 ms.
  void ResultScript();

private:
  void Script(bool result);

  CClock& ticks_;
  int mode_ = 0;
  std::deque<TAutoTestMsg> queue_;
  bool waiting_ = false;
  uint32_t wakeUp_ = 0;
  bool ticking_ = false;
  CMtRand random_;
};

// The program's driver.
CAutoTest& AutoTest();

}  // namespace uchiko
