// SPDX-License-Identifier: GPL-3.0-or-later
// The one home of the program's Japanese texts that more than one place
// says: the status-line messages, the refusals of the actions, captions and
// the file dialogs' filter. Each is named by an identifier; a front end turns
// the identifier into its own words: the window and the service's sensor the
// Japanese (Cp932 for the form, Japanese for UTF-8), zecon-cli the catalogue's
// language with Say(lang, Japanese(id)), the Japanese being the msgid.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zecon {

enum class TMessage {
  // Refusals of a press, a registration and a transfer.
  ButtonNotAllowed,     // "そのボタンは指定出来ません"
  NoMaker,              // "メーカーが指定されていません"
  MakerTooLong,         // "メーカー名は10バイト迄です"
  UserNeedsComment,     // "ユーザに登録するにはコメントを入力して下さい"
  NoSendData,           // "送信データが設定されていません"
  SendTextTooLong,      // "送信データが長すぎます"
  NoTransferData,       // "転送データがありません"
  NoTransferMemory,     // "転送先の番号を指定して下さい"
  // The working signal.
  NothingReceived,      // "データが受信されていません"
  NoData,               // "データが有りません"
  DataMalformed,        // "データが異常です"
  DataTooLong,          // "データが長すぎます"
  DataPresentCaption,   // "データ有": SettingData
  NoDataCaption,        // "データ無": SettingData
  TransferMemoryName,   // "転送先の番号": TransNum's name
  // What a session is doing.
  TeachSignal,          // "信号を学習させて下さい"
  Transferring,         // "データを転送しています"
  TimerTransferring,    // "タイマーデータを転送しています"
  SetClockFromPc,       // "PCの時刻を設定": the menu command, the service's clock button
  // The timer list.
  TimerListFull,        // "登録できるのは６０個迄です"
  LineOfFile,           // "{}行目: {}"
  // Questions and file dialogs.
  DeleteQuestion,       // "削除してもかまいませんか？"
  SaveChangesQuestion,  // "データが変更されています。保存しますか？": at exit, before another file is opened
  SaveConfirmCaption,   // "保存確認"
  TextFileFilter,       // "テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*"
  // Files.
  InOutErrorPrefix,     // "ファイル入出力エラー: "
  CannotOpenFile,       // "ファイルを開けません"
  CannotReadFile,       // "ファイルを読み込めません"
  CannotWriteFile,      // "ファイルに書き込めません"
  CannotReadNamed,      // "{} を読み込めません: {}"
  CannotWriteSettings,  // "設定を書き込めません"
  // Settings.
  PortSettingCaption,   // "ポート設定"
  OutOfRange,           // "範囲異常です"
  // The service.
  CannotListen,         // "{} で待ち受けできません: {}": the lircd socket, the phone page
  QueueFull,            // "要求が多すぎます。押下を受け付けませんでした"
  MakerLabel,           // "メーカー": the data page's label, the phone page's maker lists
  NotAnAddress,         // "{} は [ADDR:]PORT ではありません": the lircd socket's TCP, the phone page
  Unexpected,           // "予期しないエラーです: {}" (the last: Cp932 counts up to it)
};

// The Japanese text, UTF-8 (a literal: it lives as long as the program).
constexpr const char* Japanese(TMessage message) {
  switch (message) {
    case TMessage::ButtonNotAllowed: return "そのボタンは指定出来ません";
    case TMessage::NoMaker: return "メーカーが指定されていません";
    case TMessage::MakerTooLong: return "メーカー名は10バイト迄です";
    case TMessage::UserNeedsComment: return "ユーザに登録するにはコメントを入力して下さい";
    case TMessage::NoSendData: return "送信データが設定されていません";
    case TMessage::SendTextTooLong: return "送信データが長すぎます";
    case TMessage::NoTransferData: return "転送データがありません";
    case TMessage::NoTransferMemory: return "転送先の番号を指定して下さい";
    case TMessage::NothingReceived: return "データが受信されていません";
    case TMessage::NoData: return "データが有りません";
    case TMessage::DataMalformed: return "データが異常です";
    case TMessage::DataTooLong: return "データが長すぎます";
    case TMessage::DataPresentCaption: return "データ有";
    case TMessage::NoDataCaption: return "データ無";
    case TMessage::TransferMemoryName: return "転送先の番号";
    case TMessage::TeachSignal: return "信号を学習させて下さい";
    case TMessage::Transferring: return "データを転送しています";
    case TMessage::TimerTransferring: return "タイマーデータを転送しています";
    case TMessage::SetClockFromPc: return "PCの時刻を設定";
    case TMessage::TimerListFull: return "登録できるのは６０個迄です";
    case TMessage::LineOfFile: return "{}行目: {}";
    case TMessage::SaveChangesQuestion: return "データが変更されています。保存しますか？";
    case TMessage::SaveConfirmCaption: return "保存確認";
    case TMessage::DeleteQuestion: return "削除してもかまいませんか？";
    case TMessage::TextFileFilter: return "テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*";
    case TMessage::InOutErrorPrefix: return "ファイル入出力エラー: ";
    case TMessage::CannotOpenFile: return "ファイルを開けません";
    case TMessage::CannotReadFile: return "ファイルを読み込めません";
    case TMessage::CannotWriteFile: return "ファイルに書き込めません";
    case TMessage::CannotReadNamed: return "{} を読み込めません: {}";
    case TMessage::CannotWriteSettings: return "設定を書き込めません";
    case TMessage::PortSettingCaption: return "ポート設定";
    case TMessage::OutOfRange: return "範囲異常です";
    case TMessage::CannotListen: return "{} で待ち受けできません: {}";
    case TMessage::QueueFull: return "要求が多すぎます。押下を受け付けませんでした";
    case TMessage::MakerLabel: return "メーカー";
    case TMessage::NotAnAddress: return "{} は [ADDR:]PORT ではありません";
    case TMessage::Unexpected: return "予期しないエラーです: {}";
  }
  return "";
}

// The same text as CP932, the form's bytes; converted once.
const std::string& Cp932(TMessage message);

// A text with each "{}" in it replaced by the next of `args` (a "{}" left
// over when they run out stays).
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> args = {});

// How a front end says a text of the program's that the core composes from
// parts: `japanese` (UTF-8, the catalogue's msgid) in the front end's
// language, its "{}" filled by `args`. The window's is SayJapanese; zecon-cli
// passes its catalogue's.
using TSayText = std::function<std::string(std::string_view japanese, std::initializer_list<std::string_view> args)>;
std::string SayJapanese(std::string_view japanese, std::initializer_list<std::string_view> args);

}  // namespace zecon
