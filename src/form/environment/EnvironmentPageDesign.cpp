// SPDX-License-Identifier: GPL-3.0-or-later
// The environment page's groups as the window starts with them.
#include "form/pages/TEnvironmentPage.h"

#include "form/controls/ControlDesign.h"

namespace zecon {

using design::Radio;

TEnvironmentPage::TEnvironmentPage() {
  Radio(PortNum, "通信ポート", {"COM1", "COM2", "COM3", "COM4", "COM5"}, 0);
  Radio(Sound, "異常音", {"有り", "無し"}, 0, "エラー時の音有／無");
  Radio(FirstSend, "優先送信", {"DATA", "CODE"}, 1, "複数登録されている時の優先順序");
  Radio(FirstComment, "優先コメント",
        {"「ユーザ」項目から抽出", "「ZEKU-17」設定のコメント"}, 0,
        "10* 等のコメントをどこから取得するか");
}

}  // namespace zecon
