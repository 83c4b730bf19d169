// SPDX-License-Identifier: GPL-3.0-or-later
// The "ZEKU-17" page of the main window: the unit's settings with their
// seven setters, the information request that fills them, and the code
// comments. It reaches the window-wide parts and the other pages through the
// shell it is built with.
#pragma once

#include <string>

#include "form/controls/Controls.h"

namespace zecon {

class TZeControll;
struct TSetting;

class TDevicePage {
 public:
  explicit TDevicePage(TZeControll& shell);

  TEdit Zeku17Date{"Zeku17Date"}, Zeku17Time{"Zeku17Time"}, TimeAdjS{"TimeAdjS"};
  TEdit PassWord{"PassWord"}, AnsSec{"AnsSec"}, SendWait{"SendWait"}, Ratio{"Ratio"};
  TButton GetSys{"GetSys"};                   // "情報受信"

  // ---- The setters and the code comment group ------------------------------
  TButton DateSet{"DateSet"}, TimeSet{"TimeSet"}, TimeAdjSet{"TimeAdjSet"}, PassWordSet{"PassWordSet"};
  TButton AnsSecSet{"AnsSecSet"}, SendWaitSet{"SendWaitSet"}, RatioSet{"RatioSet"};
  TLabel Label14{"Label14"};                  // "コード"
  TEdit CmCode{"CmCode"};
  TControl SpinButton1{"SpinButton1"};        // up: CmCodeUp, down: CmCodeDown
  TRadioGroup CmId{"CmId"};                   // "ROM", "RAM"
  TEdit CmComment{"CmComment"};
  TButton Button7{"Button7"};                 // "設定": CmSetting

  // ---- Device information (GetSys here, GetSysTimer on the timer page) -----
  void GetSysClick(const TControl* sender);
  void ParseInfoReply();

  // ---- Device parameters ---------------------------------------------------
  void DateSetClick();
  void TimeSetClick();
  void TimeAdjSetClick();
  void PassWordSetClick();
  void AnsSecSetClick();
  void SendWaitSetClick();
  void RatioSetClick();
  // The fallback password from the settings file ([Device] FallbackPassword).
  std::string FallbackPassword() const;

  // ---- Code comments -------------------------------------------------------
  void CmSetting();
  void CmCodeUp();
  void CmCodeDown();
  // Shows the comment of a code key ("10ROM") in the status line and returns
  // it; a key that is neither ROM nor RAM leaves the line as it was.
  std::string ShowCodeComment(const std::string& codeKey);

 private:
  TZeControll& Shell;
  // The common end of the seven setters: the edit shows what the check made
  // of it, then the command goes out or the refusal to the status line.
  void SendSetting(TEdit& edit, const TSetting& setting);
};

}  // namespace zecon
