// SPDX-License-Identifier: GPL-3.0-or-later
// The "環境" page of the main window: the port, the alert sound and the two
// preferences, kept in ZeCon.ini by the shell's GetParam and PutParam. The
// page has no handlers of its own; the other parts read its groups.
#pragma once

#include "form/controls/Controls.h"

namespace zecon {

class TEnvironmentPage {
 public:
  TEnvironmentPage();

  TRadioGroup PortNum{"PortNum"};            // "通信ポート": COM1..COM5
  TRadioGroup Sound{"Sound"};                // "異常音": the beep of an error
  TRadioGroup FirstSend{"FirstSend"};        // "優先送信": DATA or CODE first
  TRadioGroup FirstComment{"FirstComment"};  // "優先コメント": where a code's comment comes from
};

}  // namespace zecon
