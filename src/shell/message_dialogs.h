// Message boxes the core asks for, as the toolkit's dialogs.
#pragma once

#include "support/message_box.h"

namespace uchiko {

class CQtMessageSink : public CMessageSink {
public:
  MsgAnswer Show(const str& text, const str& caption, MsgIcon icon, MsgButtons buttons) override;
};

}  // namespace uchiko
