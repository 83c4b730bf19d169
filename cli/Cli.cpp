// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli: the command line's words wired to the subcommands (CLI11), and
// the last catch that turns anything unexpected into a message.
#include "Cli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "CliContext.h"
#include "DeviceCommands.h"
#include "ListCommand.h"
#include "ParserTexts.h"
#include "PortsCommand.h"
#include "ServeCommand.h"
#include "SignalCommands.h"
#include "TerminalText.h"
#include "TimerCommands.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

namespace {

// The options every subcommand takes, before or after its name: listed in
// each subcommand's --help, bound to the same variables wherever they stand.
void AddCommonOptions(CLI::App& app, TCommonOptions& o, Language lang) {
  const std::string group = "共通のオプション";
  app.add_option("--port", o.Port, "COM1～COM5 (ZeCon.ini の [Ports] による) かデバイスのパス")->group(group);
  app.add_option("--handshake", o.Handshake,
                 "--port に指定したデバイスのパスのハンドシェイク: none|cts-dsr (既定: 同じデバイスを指す ZeCon.ini の "
                 "COM ポートのもの、なければ cts-dsr)")
      ->check(OneOf(lang, {"none", "cts-dsr"}))
      ->group(group);
  app.add_option("--registry", o.Registry, "登録ファイル (既定: ZeCon.ini に指定されたファイル)")->group(group);
  app.add_option("--config", o.Config, "設定ファイル (既定: $XDG_CONFIG_HOME/ZeCon.ini)")->group(group);
  app.add_flag("-q,--quiet", o.Quiet, "経過のメッセージを出さない")->group(group);
  app.add_flag("-v,--verbose", o.Verbose, "ユニットへ送ったバイトとユニットから読んだバイトを、それぞれの時刻と共に標準エラー出力へ")
      ->group(group);
  app.add_flag("--json", o.Json, "データと結果を JSON で出す。失敗は {\"error\", \"status\"}")->group(group);
}

int RunCliCommand(const std::vector<std::string>& args, TCliEnvironment& env) {
  const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
  TCommonOptions o;
  TSendOptions sendOptions;
  TLearnOptions learnOptions;
  TTransferOptions transferOptions;
  TSetOptions setOptions;
  bool fromPc = false;
  std::string timerFile;
  TServeOptions serveOptions;
  // Each description and section name is a Japanese text of the catalogue;
  // the help says it in the language, the validators refuse in it, and the
  // parser's refusals are our own words (ParserTexts.h).
  CLI::App app{"zecon-cli: ZEKU-17 学習リモコンユニットをシリアル回線で操作します", "zecon-cli"};
  SpeakInTheLanguage(app, lang);
  app.set_version_flag("--version", std::string("zecon-cli ") + ZECON_VERSION_TEXT, "バージョンを表示して終了します");
  app.require_subcommand(1);
  // The common options may stand before or after the subcommand.
  app.fallthrough();
  AddCommonOptions(app, o, lang);

  auto* ports = app.add_subcommand("ports", "シリアルデバイスとそれぞれが空いているか、COM1～COM5");
  auto* info = app.add_subcommand("info", "ユニットの7つの設定とタイマーの予定");
  auto* list = app.add_subcommand("list", "登録されたボタンとそれぞれのパネルの表示名");
  auto* send = app.add_subcommand("send", "登録されたボタンを送信する (--code ならコードを)");
  send->add_option("button", sendOptions.Button,
                   "MAKER CATEGORY NUMBER か MAKER CATEGORY CAPTION (CAPTION はパネルの表示名。CATEGORY は "
                   "TV か VTR でもよい)")
      ->expected(3);
  send->add_option("--code", sendOptions.Code, "ROM のコード (12*) か RAM のメモリー (12#)");
  send->add_option("--first", sendOptions.First, "ボタンのどちらのエントリーを先に送るか (既定: ZeCon.ini の FirstSend)")
      ->check(OneOf(lang, {"code", "data"}));
  send->add_option("--count", sendOptions.Count, "押す回数。1回ごとに1往復 (既定 1)")->check(InRange(lang, 1, 100));
  auto* learn = app.add_subcommand("learn", "学習してから受信し、信号テキストを出す");
  learn->add_option("--register", learnOptions.Register, "信号を登録する MAKER CATEGORY NUMBER")->expected(3);
  learn->add_option("--comment", learnOptions.Comment, "登録するエントリーのコメント");
  learn->add_option("--correct", learnOptions.Correct, "出力比を N だけ補正する");
  learn->add_option("--wait", learnOptions.Wait, "端末でないときにリモコンを待つ秒数")
      ->check(InRange(lang, 0.0, 600.0));
  auto* transfer = app.add_subcommand("transfer", "信号をユニットの番号付きのメモリーへ転送する");
  transfer->add_option("--memory", transferOptions.Memory, "メモリーの番号")->required();
  transfer->add_option("--signal", transferOptions.Signal, "信号テキスト");
  transfer->add_option("button", transferOptions.Button, "DATA エントリーの MAKER CATEGORY NUMBER")->expected(3);
  auto* set = app.add_subcommand("set", "ユニットの設定をひとつ変える");
  set->add_option("setting", setOptions.Kind, "設定の名前: date|time|adjust|password|answer|wait|ratio")
      ->required()
      ->check(OneOf(lang, {"date", "time", "adjust", "password", "answer", "wait", "ratio"}));
  set->add_option("value", setOptions.Value, "値 (デバイスのページに入力する形で)")->required();
  auto* clock = app.add_subcommand("clock", "ユニットの日付と時刻を設定する");
  clock->add_flag("--from-pc", fromPc, "PC の時計から")->required();
  auto* timer = app.add_subcommand("timer", "タイマーの予定を、タイマー行のテキストファイルとして");
  timer->require_subcommand(1);
  auto* timerGet = timer->add_subcommand("get", "予定を読む (FILE へ。- か指定なしなら標準出力へ)");
  timerGet->add_option("file", timerFile, "FILE、または標準出力なら -");
  auto* timerPut = timer->add_subcommand("put", "予定を FILE の行で置き換える (- なら標準入力)");
  timerPut->add_option("file", timerFile, "FILE、または標準入力なら -")->required();
  auto* timerClear = timer->add_subcommand("clear", "予定を空にする");
  auto* serve = app.add_subcommand("serve", "登録されたボタンを Home Assistant (MQTT)、LIRC のクライアントと携帯電話のブラウザーに");
  serve->add_option("--mqtt", serveOptions.MqttUrl, "mqtt://[USER@]HOST[:PORT] か mqtts://... (既定: [Mqtt] の Url)");
  serve->add_option("--mqtt-ca", serveOptions.MqttCa, "TLS のブローカーの CA 証明書 (PEM)");
  serve->add_option("--mqtt-password-file", serveOptions.MqttPasswordFile,
                    "ブローカーのパスワードを書いたファイル (なければ $ZECON_MQTT_PASSWORD)");
  serve->add_option("--discovery-prefix", serveOptions.DiscoveryPrefix, "Home Assistant のディスカバリーの接頭辞 (既定 homeassistant)");
  serve->add_option("--node-id", serveOptions.NodeId, "トピックでのユニットの ID (既定: ホストとポートのデバイスから)");
  serve->add_option("--name", serveOptions.Name, "Home Assistant でのデバイスの名前");
  serve->add_option("--lirc", serveOptions.Lirc, "lircd のプロトコルで話すソケットを PATH に (既定: [Lirc] の Socket、"
                                      "なければ $XDG_RUNTIME_DIR/lirc/lircd、なければ /run/lirc/lircd)")
      ->expected(0, 1)
      ->type_name("[PATH]");
  serve->add_option("--lirc-listen", serveOptions.LircListen,
                    "lircd のソケットを TCP でも (lircd --listen と同じ。既定 127.0.0.1:8765)")
      ->expected(0, 1)
      ->type_name("[[ADDR:]PORT]");
  serve->add_option("--http", serveOptions.Http, "携帯電話のページを [ADDR:]PORT で (ADDR がなければ 127.0.0.1)")
      ->type_name("[ADDR:]PORT");
  serve->add_flag("--http-new-token", serveOptions.HttpNewToken, "ページの新しいアクセストークン (古いアドレスは使えなくなる)");
  serve->add_option("--http-cert", serveOptions.HttpCert, "ページを TLS で: その証明書 (PEM)。--http-key と共に");
  serve->add_option("--http-key", serveOptions.HttpKey, "ページを TLS で: 証明書の鍵 (PEM)。--http-cert と共に");
  serve->add_flag("--take-over", serveOptions.TakeOver, "同じノード ID で動いているサービスと入れ替わる");
  std::vector<std::string> helpWords;
  auto* help = app.add_subcommand("help", "プログラムかサブコマンドのヘルプ (help timer get)");
  help->add_option("subcommand", helpWords, "ヘルプを表示するサブコマンド (timer get のように2語まで)");
  // For the shell completion, one word a line: the makers of the registry,
  // and the captions of a maker's buttons in a category. Not in the help.
  auto* complete = app.add_subcommand("complete", "")->group("");
  complete->require_subcommand(1);
  auto* completeMakers = complete->add_subcommand("makers", "");
  std::vector<std::string> captionsOf;
  auto* completeCaptions = complete->add_subcommand("captions", "");
  completeCaptions->add_option("button", captionsOf, "MAKER CATEGORY")->required()->expected(2);
  for (CLI::App* sub : {ports, info, list, send, learn, transfer, set, clock, timer, timerGet, timerPut, timerClear,
                        help, complete, completeMakers, completeCaptions, serve}) {
    sub->fallthrough();
    AddCommonOptions(*sub, o, lang);
  }

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  std::ostringstream out, err;
  // Parsing may fail before --json is taken: the word itself asks for it.
  const bool asJson = std::find(args.begin(), args.end(), "--json") != args.end();
  auto refuse = [&](const std::string& message) {
    *env.Err << "zecon-cli: " << message << "\n";
    if (asJson) *env.Out << ErrorJson(message, kExitRefused).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return kExitRefused;
  };
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // The help and the version, drawn by the formatter in the language.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      *env.Out << out.str();
      return kExitDone;
    }
    // A mistake: our own words on it, and where the usage is.
    const TParseFailure failure = ParseFailure(app, e, lang);
    const int status = refuse(failure.Message);
    *env.Err << failure.Hint << "\n";
    return status;
  }

  // Refused here, not by CLI11, so that the message is the catalogue's.
  if (o.Quiet && o.Verbose) return refuse(Say(lang, "-q (--quiet) と -v (--verbose) は同時に指定できません"));

  if (*help) {
    // The words name a subcommand and, for timer, one of its own.
    const CLI::App* shown = &app;
    std::string path = app.get_name();  // as its usage line names the shown one
    for (const std::string& word : helpWords) {
      const CLI::App* next = nullptr;
      for (const CLI::App* sub : shown->get_subcommands([](const CLI::App*) { return true; })) {
        if (sub->get_name() == word && !sub->get_group().empty()) next = sub;
      }
      if (next == nullptr) return refuse(NoSuchSubcommand(lang, ForTerminal(word)));
      shown = next;
      path += " " + word;
    }
    // Through the formatter: App::help would show the help subcommand's own help.
    *env.Out << app.get_formatter()->make_help(shown, path, CLI::AppFormatMode::Normal);
    return kExitDone;
  }

  TCliContext context(o, env);
  // What saves killed half-way left beside the file the command writes goes
  // first: the registry of "learn --register", the file of "timer get".
  if (learn->parsed() && !learnOptions.Register.empty()) context.RemoveRegistrySaveLeftovers();
  if (timerGet->parsed() && !timerFile.empty() && timerFile != kStandardStream)
    context.RemoveSaveLeftoversOf(timerFile);
  // Every subcommand reads the settings (the ports, the registry, the
  // broker): a settings file that cannot be read ends it before anything.
  auto guarded = [&](auto command) {
    return context.Guard([&] {
      context.CheckSettingsFile();
      return command();
    });
  };
  if (*ports) return guarded([&] { return Ports(context); });
  if (*info) return guarded([&] { return Info(context); });
  if (*list) return guarded([&] { return List(context); });
  if (*send) return guarded([&] { return Send(context, sendOptions); });
  if (*learn) return guarded([&] { return Learn(context, learnOptions); });
  if (*transfer) return guarded([&] { return Transfer(context, transferOptions); });
  if (*set) return guarded([&] { return Set(context, setOptions); });
  if (*clock) return guarded([&] { return Clock(context); });
  if (*serve) return guarded([&] { return Serve(context, serveOptions); });
  if (*completeMakers) return guarded([&] { return CompleteMakers(context); });
  if (*completeCaptions) return guarded([&] { return CompleteCaptions(context, captionsOf[0], captionsOf[1]); });
  if (*timerGet) return guarded([&] { return TimerGet(context, timerFile); });
  if (*timerPut) return guarded([&] { return TimerPut(context, timerFile); });
  return guarded([&] { return TimerClear(context); });
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TCliEnvironment& env) {
  // Whatever a command did not expect still ends in a message and a status
  // of its own, not in an abort.
  auto fail = [&env, &args](std::string_view what) {
    const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
    const std::string message = Say(lang, Japanese(TMessage::Unexpected), {what});
    if (env.Err) *env.Err << "zecon-cli: " << message << "\n";
    if (env.Out && std::find(args.begin(), args.end(), "--json") != args.end())
      *env.Out << ErrorJson(message, kExitUnexpected).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return kExitUnexpected;
  };
  int status = kExitUnexpected;
  try {
    status = RunCliCommand(args, env);
  } catch (const std::bad_alloc&) {
    status = fail(std::strerror(ENOMEM));  // the system's words, as for every other error of its own
  } catch (const std::exception& e) {
    status = fail(ForTerminal(e.what()));
  } catch (...) {
    status = fail("?");
  }
  // What the command printed is its result (a learned signal, the unit's
  // settings): output that did not all get out is a failure of the command.
  if (env.Out && !env.Out->flush()) {
    const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
    const int error = env.OutError && env.OutError() != 0 ? env.OutError() : EIO;
    if (env.Err)
      *env.Err << "zecon-cli: " << Say(lang, "{} に書き込めません: {}", {Say(lang, "標準出力"), std::strerror(error)})
               << "\n";
    // A command that failed keeps its own status; its message came first.
    if (status == kExitDone) status = kExitFileError;
  }
  return status;
}

}  // namespace zecon::cli