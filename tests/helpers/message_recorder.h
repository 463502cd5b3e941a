// Records the message boxes shown while it is bound, answering with a chosen answer.
#pragma once

#include <vector>

#include "support/message_box.h"

namespace uchiko::test {

class MessageRecorder : public CMessageSink {
public:
  struct Shown {
    str text, caption;
    MsgIcon icon;
    MsgButtons buttons;
  };
  explicit MessageRecorder(MsgAnswer answer = MsgAnswer::Ok) : answer_(answer) {
    previous_ = SetMessageSink(this);
  }
  ~MessageRecorder() override { SetMessageSink(previous_); }
  MsgAnswer Show(const str& text, const str& caption, MsgIcon icon, MsgButtons buttons) override {
    shown.push_back({text, caption, icon, buttons});
    return answer_;
  }
  std::vector<Shown> shown;

private:
  MsgAnswer answer_;
  CMessageSink* previous_;
};

}  // namespace uchiko::test
