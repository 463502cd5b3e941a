// Opening a problem file for the tool the way the program opens it, keeping what it showed.
#pragma once

#include <vector>

#include "sources/stage.h"
#include "support/message_box.h"
#include "tool/tool.h"

namespace uchiko::tool {

// Collects the message boxes shown while it lives.
class MessageLog : public CMessageSink {
public:
  MessageLog() { previous_ = SetMessageSink(this); }
  ~MessageLog() override { SetMessageSink(previous_); }
  MsgAnswer Show(const str& text, const str& caption, MsgIcon, MsgButtons) override {
    texts.push_back(text);
    return MsgAnswer::Ok;
  }
  std::vector<str> texts;

private:
  CMessageSink* previous_;
};

// Line feeds as the two characters "\n", so that one text stays one output line.
str OneLine(const str& text);

// Opens argument 0 in stage as the user's open command does (without the description box).
// On failure writes why to the error output and returns false; `messages` gets every message
// the program showed.
bool OpenForTool(Context& ctx, const char* command, CStage& stage, std::vector<str>& messages);

}  // namespace uchiko::tool
