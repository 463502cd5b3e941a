// Message boxes the core asks for. The window binds real dialogs; tools and tests bind their own.
#pragma once

#include "support/text.h"

namespace uchiko {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class CMessageSink {
public:
  virtual ~CMessageSink() = default;
  // text and caption are Shift_JIS.
  virtual MsgAnswer Show(const str& text, const str& caption, MsgIcon icon, MsgButtons buttons) = 0;
};

// Binds the sink (null restores the default, which writes to standard error and answers with
// the first button). Returns the previous sink.
CMessageSink* SetMessageSink(CMessageSink* sink);
MsgAnswer ShowMessage(const str& text, const str& caption, MsgIcon icon = MsgIcon::Information,
                      MsgButtons buttons = MsgButtons::Ok);

}  // namespace uchiko
