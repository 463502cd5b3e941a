/*
 * Routes message requests through one global sink pointer; while it is null, ShowMessage falls
 * back to a sink that prints the caption and text, converted to UTF-8, to standard error.
 */
#include "support/message_box.h"

#include <cstdio>

#include "support/encoding.h"

namespace uchiko {
namespace {

class StderrSink : public CMessageSink {
public:
  MsgAnswer Show(const str& text, const str& caption, MsgIcon, MsgButtons buttons) override {
    std::fprintf(stderr, "[%s] %s\n", SjisToUtf8(caption).c_str(), SjisToUtf8(text).c_str());
    switch (buttons) {
      // Yes/No sets answer Yes and every other button set answers Ok, so the fallback always gives
      // the first button.
      case MsgButtons::YesNo:
      case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
      default:
        return MsgAnswer::Ok;
    }
  }
};

StderrSink g_stderrSink;
CMessageSink* g_sink = nullptr;

}  // namespace

CMessageSink* SetMessageSink(CMessageSink* sink) {
  CMessageSink* old = g_sink;
  g_sink = sink;
  return old;
}

MsgAnswer ShowMessage(const str& text, const str& caption, MsgIcon icon, MsgButtons buttons) {
  CMessageSink* sink = g_sink ? g_sink : &g_stderrSink;
  return sink->Show(text, caption, icon, buttons);
}

}  // namespace uchiko
