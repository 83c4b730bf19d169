#include "Messages.h"

#include <cstdlib>
#include <unordered_map>

#include "text/Cp932.h"

namespace zecon::cli {
namespace {

struct TMessage {
  std::string_view Japanese;
  std::string_view English;
};

// The window's texts first, as the core gives them; then the command line's own.
constexpr TMessage kMessages[] = {
    // Session engine
    {"送信処理中は次の送信が出来ません", "a send is in progress; no further send is possible"},
    {"RS232C通信でタイムアウトが発生しました", "the unit did not answer on the serial line (time-out)"},
    {"データ受信が終了しました", "data reception finished"},
    // Remote panel and registration
    {"メーカーが指定されていません", "no maker given"},
    {"送信データが設定されていません", "no send data is registered for that button"},
    {"送信データが長すぎます", "the signal is too long to send"},
    {"ユーザに登録するにはコメントを入力して下さい", "a USER button needs a comment (--comment)"},
    {"メーカー名かコメントが長すぎます", "the maker name or the comment is too long"},
    {"登録数オーバーしています", "the registry holds as many signals as it can (300)"},
    {"最大登録数をオーバーしています", "the signal table is full: 300 signals are registered"},
    {"そのボタンは指定出来ません", "that button cannot be used"},
    {"メーカー名は10バイト迄です", "the maker name holds at most 10 bytes"},
    {"コメントは10バイト迄です", "the comment holds at most 10 bytes"},
    {"メーカー名に制御文字は使えません", "the maker name may not hold a control character (tab, line break, ...)"},
    {"コメントに制御文字は使えません", "the comment may not hold a control character (tab, line break, ...)"},
    {"メーカー名にShift-JISで表せない文字があります", "the maker name holds a character that Shift-JIS cannot hold"},
    {"コメントにShift-JISで表せない文字があります", "the comment holds a character that Shift-JIS cannot hold"},
    // Learning, correction, transfer
    {"信号を学習させて下さい", "let the unit learn the signal"},
    {"データを受信しています", "receiving data"},
    {"データが異常です", "the data is abnormal"},
    {"補正するとデータが無効になります", "correcting would make the data invalid"},
    {"補正値がゼロのため補正しません", "the correction value is zero, so nothing is corrected"},
    {"転送先の番号を指定して下さい", "give the destination memory number"},
    {"転送データがありません", "there is no data to transfer"},
    {"データを転送しています", "transferring data"},
    {"'{}' は整数ではありません", "'{}' is not an integer"},
    // Device parameters
    {"日付指定に誤りがあります", "the date is wrongly given (YYYY/MM/DD)"},
    {"時刻指定に誤りがあります", "the time is wrongly given (HH:MM:SS)"},
    {"-9.9～+9.9の範囲で入力して下さい", "enter a value from -9.9 to +9.9"},
    {"4桁で入力して下さい", "enter four digits"},
    {"01～19で入力して下さい", "enter 01 to 19"},
    {"0.1～0.9で入力して下さい", "enter 0.1 to 0.9"},
    {"情報を受信しています", "receiving information"},
    // Timer
    {"タイマーの開始時間を入力して下さい", "the start time is missing"},
    {"時間の入力に誤りがあります(xx:xx)", "the time is wrong (xx:xx)"},
    {"数値以外が入力されています", "something other than a number was entered"},
    {"時間の入力に誤りがあります", "the time is wrong"},
    {"登録できるのは６０個迄です", "at most 60 timer lines can be registered"},
    {"コードの指定に誤りがあります(00ROM/00RAM)", "the code is wrong (00ROM/00RAM)"},
    {"曜日の指定に誤りがあります", "the day word is wrong"},
    {"タイマーデータを転送しています", "transferring the timer data"},
    // File errors: "ファイル入出力エラー: <what> (<file>: <reason>)"
    {"ファイル入出力エラー: ", "file input/output error: "},
    {"ファイルに書き込めません", "cannot write the file"},
    {"ファイルを読み込めません", "cannot read the file"},
    {"ファイルを開けません", "cannot open the file"},
    {"ワイルドカードを含む名前には保存できません", "cannot save to a name with wildcard characters"},
    {"ほかのプログラムが書き込み中のため保存できません", "another program is writing it, so it was not saved"},
    {"通常のファイルではありません", "not a regular file"},
    {"元の内容の控えを残せないため書き換えません", "not rewritten: its old content could not be kept aside first"},
    {"共有フォルダーにある他のユーザーのシンボリックリンクはたどりません", "refusing to follow another user's symbolic link in a shared folder"},
    {"ファイルが上限の {} バイトを超えています", "the file is larger than the limit of {} bytes"},
    // Settings file
    {"ポート設定", "the port setting ([Com] Port of ZeCon.ini)"},
    {"範囲異常です", "out of range; COM1 is used"},
    // The command line's own
    {"{}行目: {}", "line {}: {}"},
    {"{} を開けません: {}", "{} could not be opened: {}"},
    {"{} を読み込めません: {}", "{} could not be read: {}"},
    {"{} に書き込めません: {}", "{} could not be written: {}"},
    {"{} を開けませんでした。{}", "{} could not be opened. {}"},
    {"登録ファイルが指定されていません (--registry)", "no registry file given (--registry, or [Com] File in ZeCon.ini)"},
    {"カテゴリーは TV1, TV2, VTR1, VTR2, USER のいずれかです", "the category is one of TV1, TV2, VTR1, VTR2, USER"},
    {"ボタン番号は 1～99 の整数です", "the button number is an integer from 1 to 99"},
    {"{} のボタンは 1～{} です", "the {} panel has the buttons 1 to {}"},
    {"コードは2桁の数字と * または # です (例 12*)", "a code is two digits and * or # (for example 12*)"},
    {"中断しました", "interrupted"},
    {"UTF-8 のテキストではありません", "not UTF-8 text (or a character Shift-JIS lacks)"},
    {"UTF-16 のテキストです。UTF-8 で保存して下さい", "the file is UTF-16 text; save it as UTF-8"},
    {"{} というサブコマンドはありません (--help)", "there is no subcommand {} (--help)"},
    {"MAKER CATEGORY NUMBER か --code CODE を指定して下さい", "give either MAKER CATEGORY NUMBER or --code CODE"},
    {"ポートは COM1～COM5 かデバイスのパスです", "the port is COM1 to COM5 or a device path"},
    {"{} は信号テキストではありません", "{} is not a signal text"},
    {"学習を待っています。リモコンのボタンを押したら Enter を押して下さい", "waiting for the unit to learn; press Enter once the remote's key was pressed"},
    {"{} に登録しました", "registered to {}"},
    {"{} の代わりに {} を送信しました", "in place of {}, {} was sent"},
    {"そのボタンにはデータ登録がありません", "that button has no DATA entry"},
    {"登録ファイルの {} 行目を読み込めません", "the registry file's line {} could not be read"},
    {"予期しないエラーです: {}", "unexpected error: {}"},
    {"{} に {} というボタンはありません (zecon-cli list)", "{} has no button captioned {} (zecon-cli list)"},
    {"{} の {} というボタンは複数あります。番号で指定して下さい", "{} has several buttons captioned {}; give its number"},
    {"標準入力", "standard input"},
    // The information reply
    {"受信した情報に設定値もタイマーデータもありません", "the unit's reply holds neither settings nor timer data"},
    {"受信した情報が3000バイトを超えたため、以降を切り捨てました",
     "the unit's reply was longer than 3000 bytes; the rest was cut off"},
    {"受信した情報が3000バイトを超えたため、タイマーデータは読み込みませんでした",
     "the unit's reply was longer than 3000 bytes and was cut; its timer data was not read"},
};

const std::unordered_map<std::string_view, std::string_view>& EnglishByJapanese() {
  static const auto table = [] {
    std::unordered_map<std::string_view, std::string_view> t;
    for (const TMessage& m : kMessages) t.emplace(m.Japanese, m.English);
    return t;
  }();
  return table;
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "{}") == 0 && arg != args.end()) {
      out.append(*arg++);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

Language LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return std::string_view(value).substr(0, 2) == "ja" ? Language::Japanese : Language::English;
    }
  }
  return Language::English;
}

std::string Say(Language language, std::string_view japanese, std::initializer_list<std::string_view> args) {
  std::string_view pattern = japanese;
  if (language == Language::English) {
    auto found = EnglishByJapanese().find(japanese);
    if (found != EnglishByJapanese().end()) pattern = found->second;
  }
  return Fill(pattern, args);
}

std::string SayCp932(Language language, std::string_view cp932, std::initializer_list<std::string_view> args) {
  const std::string utf8 = SjisToUtf8(cp932);
  return Say(language, utf8, args);
}

std::size_t MessageCount() { return std::size(kMessages); }

}  // namespace zecon::cli
