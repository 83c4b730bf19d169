// SPDX-License-Identifier: GPL-3.0-or-later
// The device page's controls as the window starts with them.
#include "form/pages/TDevicePage.h"

#include "form/controls/ControlDesign.h"

namespace zecon {

using design::Button;
using design::Edit;
using design::Radio;

TDevicePage::TDevicePage(TZeControll& shell) : Shell(shell) {
  Edit(Zeku17Date, 10);
  Edit(Zeku17Time, 8);
  Edit(TimeAdjS, 4, "-9.9～+9.9");
  Edit(PassWord, 4, "４桁の数字");
  Edit(AnsSec, 2, "01～19秒");
  Edit(SendWait, 3, "0.1～0.9秒");
  Edit(Ratio, 1, "0～9");
  Button(GetSys, design::kInfoRequestCaption, "ZEKU-17から設定値を受信します");

  // Seven buttons share the caption; their hints tell them apart.
  Button(DateSet, "転送", "日付をZEKU-17に設定します");
  Button(TimeSet, "転送", "時刻をZEKU-17に設定します");
  Button(TimeAdjSet, "転送", "時刻修正をZEKU-17に設定します");
  Button(PassWordSet, "転送", "パスワードをZEKU-17に設定します");
  Button(AnsSecSet, "転送", "外線応答時間をZEKU-17に設定します");
  Button(SendWaitSet, "転送", "送信WaitをZEKU-17に設定します");
  Button(RatioSet, "転送", "出力比調整をZEKU-17に設定します");

  Label14.SetCaption(Sjis("コード"));
  Edit(CmCode, 2);
  CmCode.SetText("0");
  Radio(CmId, "種別", {"ROM", "RAM"}, 0);
  Edit(CmComment, 40);
  Button(Button7, "設定");
}

}  // namespace zecon
