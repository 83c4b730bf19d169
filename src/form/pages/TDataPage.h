// SPDX-License-Identifier: GPL-3.0-or-later
// The "データ" page of the main window: the registry's entry lines, the
// setting group that registers the working signal or a typed code, learning
// and the test send, the correction, the transfer into a memory, and the
// working signal itself. It reaches the window-wide parts and the other pages
// through the shell it is built with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/link/SessionEngine.h"
#include "core/text/FixedText.h"
#include "form/controls/Controls.h"

namespace zecon {

class TZeControll;
struct TSignalPlot;

class TDataPage {
 public:
  explicit TDataPage(TZeControll& shell);

  TListBox ListBox{"ListBox"};               // the registry: sorted entry lines
  TLabel Total{"Total"};                     // "N件"
  TComboBox MakerBox{"MakerBox"};
  TLabel SettingData{"SettingData"};         // "データ有" / "データ無"
  TEdit SettingCode{"SettingCode"};
  TEdit Comment{"Comment"};

  // ---- Setting, list and learning groups -----------------------------------
  TRadioGroup SettingId{"SettingId"};        // "データ送信" / "コード送信" / "保存のみ"
  TButton Setting{"Setting"};                // "実行"
  TButton DelData{"DelData"};                // "削除"
  TButton TransData{"TransData"};            // "転送"
  TEdit TransNum{"TransNum"};                // the unit memory a transfer goes to
  TButton Learn{"Learn"}, DataRec{"DataRec"}, DataSend{"DataSend"};
  TEdit Hosei{"Hosei"};                      // the correction value
  TControl HoseiUpDown{"HoseiUpDown"};       // the spin button beside Hosei
  TButton HoseiSet{"HoseiSet"};              // "適用"
  TButton DataPlot{"DataPlot"};              // "波形": opens the signal plot

  // ---- Learning ------------------------------------------------------------
  void LearnClick();
  void DataRecClick();
  void DataSendClick();
  void SettingClick();
  void IdChange();                            // OnClick of SettingId
  void SettingCodeHint();                     // OnChange of SettingCode
  void DataDisp();                            // OnClick of ListBox
  void DelDataClick();
  void TransDataClick();
  void HoseiUpClick();
  void HoseiDownClick();
  void HoseiSetClick();
  void RefreshTotal();                        // Total := count + "件"
  // The working signal: what was learned, shown from a DATA entry or
  // corrected; what registration, the test send, the transfer and the plot
  // take. The engine delivers a received signal into it (AcceptSignal).
  FixedText<SessionEngine::kSignalCapacity> WorkingSignal;
  // Builds the corrected working signal in the work text: 0, or -1 when
  // refused (having said why). `room` is what the corrected text may take:
  // the working signal's unless the caller needs less.
  int CorrectSignal(std::size_t room = SessionEngine::kSignalCapacity);
  // Opens the plot of the working signal (also the menu's KW1).
  void DataPlotClick();
  // What the plot shows: the working signal and the correction typed for it.
  TSignalPlot WorkingSignalPlot() const;
  // Moves whenever what WorkingSignalPlot shows may have changed.
  std::uint64_t WorkingSignalRevision() const;
  // What the engine received, taken as the working signal; a completed "R"
  // that is no signal text is refused here (the shell's AcceptSignal).
  bool AcceptSignal(std::string_view signal);

 private:
  TZeControll& Shell;
  std::string correctedSignal_;   // CorrectSignal's work text
};

}  // namespace zecon
