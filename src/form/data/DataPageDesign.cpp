// SPDX-License-Identifier: GPL-3.0-or-later
// The data page's controls as the window starts with them, and its count label.
#include "form/pages/TDataPage.h"

#include "core/registry/SignalRegistry.h"
#include "core/text/ByteText.h"
#include "core/texts/Messages.h"
#include "form/controls/ControlDesign.h"

namespace zecon {

using design::Button;
using design::Edit;
using design::MakerCombo;
using design::Radio;

TDataPage::TDataPage(TZeControll& shell) : Shell(shell) {
  ListBox.SetOrder(RegistryLineLess);
  ListBox.SetSorted(true);
  // DelDataClick removes the selected lines from the focused one upwards, while DataDisp shows
  // just the focused one.
  ListBox.SetMultiSelect(true);
  Total.SetCaption(Sjis("件数"));
  MakerCombo(MakerBox);
  // This caption doubles as the flag for a missing working signal: registration, test send,
  // transfer and plot compare it with this exact text.
  SettingData.SetCaption(Cp932(TMessage::NoDataCaption));
  Edit(SettingCode, 6, "00* 等のコード");
  // Hidden to match choice 0 below; IdChange shows it for 1 and 2.
  SettingCode.SetVisible(false);
  Edit(Comment, static_cast<int>(kEntryCommentLimit), "ユーザボタンのコメント");

  // Handlers test the index, so the order is fixed: 0 data, 1 code, 2 save only.
  Radio(SettingId, "処理種別", {"データ送信", "コード送信", "保存のみ"}, 0);
  Button(Setting, "実行", "設定と送信ボタンを対応させます");
  Button(DelData, "削除", "一覧から削除します");
  Button(TransData, "転送", "選択データをZEKU-17に転送します");
  Edit(TransNum, 2, Japanese(TMessage::TransferMemoryName));
  Button(Learn, "学習開始", "ZEKU-17を学習待ちにします");
  Button(DataRec, "ﾃﾞｰﾀ受信", "学習されているデータを受信します");
  Button(DataSend, "送信試験", "受信データの正常性を確認します");
  Edit(Hosei, 0, "データ修正により出力比を調整します");
  Hosei.SetText("0");
  Button(HoseiSet, "適用", "補正値をデータに適用します");
  Button(DataPlot, "波形", "受信データの波形を表示します");
}

// Must follow each change of the list; 12 lines give "12件".
void TDataPage::RefreshTotal() { Total.SetCaption(DecimalText(ListBox.Count()) + Sjis("件")); }

}  // namespace zecon
