// SPDX-License-Identifier: GPL-3.0-or-later
// What every subcommand of zecon-cli shares: the options it was given, the
// port and the session it opens, the registry and the files it reads, and how
// a refusal becomes a message and an exit status. Internal to zecon-cli; each
// subcommand family is a file of its own (PortsCommand, DeviceCommands,
// SignalCommands, TimerCommands), the wiring of the arguments is Cli.cpp.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "CliSession.h"
#include "core/files/Errors.h"
#include "core/files/WholeFile.h"
#include "core/link/PosixSerialPort.h"
#include "core/registry/SignalTable.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

using nlohmann::json;

// A refusal carried to the end of the command with its exit status.
struct TFailure {
  int Status;
  std::string Message;  // UTF-8, in the user's language
  // The same in the window's words (Japanese, UTF-8) where the service may
  // show it on Home Assistant's sensor; empty where none is made.
  std::string Window = {};
};

// What --json prints on standard output for a command that failed, beside
// the message on standard error: {"error": MESSAGE, "status": STATUS}.
json ErrorJson(const std::string& message, int status);

// A timer line (CP932) as --json gives it: {"time", "code", "day"}.
json TimerLineJson(const std::string& cp932);

// What the options of the command line ask for, before any subcommand runs.
struct TOptions {
  std::string Port, Registry, Config;
  std::string Handshake;  // "none" or "cts-dsr" for --port PATH; empty when not given
  bool Quiet = false, Json = false;
  // send
  std::vector<std::string> Button;  // MAKER CATEGORY NUMBER
  std::string Code, First;
  int Count = 1;  // presses, each a session of its own
  // learn
  std::vector<std::string> Register;
  std::string Comment;
  std::optional<std::string> Correct;
  double Wait = 0;
  // transfer
  std::string Memory, Signal;
  // set
  std::string SetKind, SetValue;
  // clock
  bool FromPc = false;
  // timer
  std::string TimerFile;
  // serve; each empty: from [Mqtt] of the settings
  std::string MqttUrl, MqttCa, MqttPasswordFile, DiscoveryPrefix, NodeId, Name;
  bool TakeOver = false;  // a service of the same node id running: take its place
};

class Runner {
 public:
  Runner(TOptions options, TCliEnvironment& env)
      : o_(std::move(options)),
        env_(env),
        lang_(env.Lang ? *env.Lang : LanguageFromEnvironment()),
        profile_(o_.Config.empty() ? DefaultProfilePath() : o_.Config) {}

  int Ports();
  int Info();
  int Send();
  int Learn();
  int Transfer();
  int Set();
  int Clock();
  int TimerGet();
  int TimerPut();
  int TimerClear();
  int List();
  int CompleteMakers();
  int Serve();  // ServeCommand.cpp

  // The settings file exists but cannot be read (a folder, a device, no
  // permission): refused, as an unreadable registry is, rather than taken
  // for no settings.
  void CheckSettingsFile() const;

  // Removes what saves killed half-way left beside the file the command
  // writes: the registry of "learn --register", the file of "timer get".
  void RemoveSaveLeftoversOfItsFile(bool registry, bool timerFile);

  // ---- What the service (cli/serve) asks: one exchange at a time ----------
  // What became of an exchange the service ran, or of a registry it read:
  // the status the command would have ended with, and its words.
  struct TOutcome {
    int Status = kExitDone;
    std::string Logged;  // in the user's language
    std::string Window;  // the window's words (Japanese, UTF-8)
  };
  // A press of the registered button `key` (ButtonKey), as `send` makes it,
  // in a session of its own.
  TOutcome PressButton(const std::string& key, bool dataFirst);
  // The window's "PCの時刻を設定", as `clock --from-pc`.
  TOutcome SetClockFromPc();
  // The registry's lines, read again; nullopt, with why in `why`, when the
  // file cannot be read.
  std::optional<std::vector<std::string>> ReadRegistryAgain(TOutcome& why) const;
  // The 100 ms tick every session waits on from now on.
  void UseTicks(std::function<void()> ticks) { ticks_ = std::move(ticks); }
  Language Lang() const { return lang_; }
  // A line on standard error unless --quiet.
  void Note(const std::string& message) {
    if (!o_.Quiet) *env_.Err << "zecon-cli: " << message << "\n";
  }

  // Runs a command and turns what it throws into a message and a status.
  template <typename Command>
  int Guard(Command command) {
    try {
      return command();
    } catch (const TFailure& failure) {
      return Fail(failure.Status, failure.Message);
    } catch (const EConvertError& e) {
      return Fail(kExitRefused, ConversionMessage(e.what()));
    } catch (const EInOutError& e) {
      return Fail(kExitFileError, InOutMessage(e.what()));
    }
  }

 private:
  std::string S(std::string_view japanese, std::initializer_list<std::string_view> args = {}) const {
    return Say(lang_, japanese, args);
  }
  std::string S932(const std::string& cp932) const { return SayCp932(lang_, cp932); }
  [[noreturn]] void Refuse(const std::string& message) const { throw TFailure{kExitRefused, message}; }
  // A refusal the service also shows in the window's words.
  [[noreturn]] void RefuseSaying(std::string_view japanese) const {
    throw TFailure{kExitRefused, S(japanese), Say(Language::Japanese, japanese)};
  }
  [[noreturn]] void RefuseSayingCp932(const std::string& cp932) const {
    throw TFailure{kExitRefused, S932(cp932), SayCp932(Language::Japanese, cp932)};
  }
  // The failure of a command that is not thrown (an exception of the core's
  // in the same words as Guard gives it), or nullopt when it succeeded.
  template <typename Command>
  std::optional<TOutcome> FailureOf(Command command) const {
    try {
      command();
      return std::nullopt;
    } catch (const TFailure& failure) {
      return TOutcome{failure.Status, failure.Message, failure.Window.empty() ? failure.Message : failure.Window};
    } catch (const EConvertError& e) {
      return TOutcome{kExitRefused, ConversionMessage(e.what()), ConversionMessage(e.what(), Language::Japanese)};
    } catch (const EInOutError& e) {
      return TOutcome{kExitFileError, InOutMessage(e.what()), InOutMessage(e.what(), Language::Japanese)};
    }
  }

  int Fail(int status, const std::string& message) {
    *env_.Err << "zecon-cli: " << message << "\n";
    if (o_.Json) Print(ErrorJson(message, status));
    return status;
  }
  std::string ConversionMessage(const std::string& what) const { return ConversionMessage(what, lang_); }
  std::string ConversionMessage(const std::string& what, Language lang) const {
    // "'<text>' は整数ではありません": the text between the quotes.
    const std::string utf8 = SjisToUtf8(what);
    const std::size_t open = utf8.find('\'');
    const std::size_t close = utf8.rfind('\'');
    if (open == std::string::npos || close <= open) return utf8;
    return Say(lang, "'{}' は整数ではありません", {std::string_view(utf8).substr(open + 1, close - open - 1)});
  }

  // "ファイル入出力エラー: <what> (<file>: <reason>)" with its two texts in the language.
  std::string InOutMessage(const std::string& what) const { return InOutMessage(what, lang_); }
  std::string InOutMessage(const std::string& what, Language lang) const {
    const std::string utf8 = SjisToUtf8(what);
    const std::string prefix = Japanese(TMessage::InOutErrorPrefix);
    if (utf8.rfind(prefix, 0) != 0) return utf8;
    const std::size_t open = utf8.find(" (", prefix.size());
    const std::string action = utf8.substr(prefix.size(), open - prefix.size());
    std::string place = open == std::string::npos ? "" : utf8.substr(open);
    // A reason of the program's own ("not a regular file") in the language
    // too; the system's reasons are in it already.
    const std::size_t colon = place.rfind(": ");
    if (colon != std::string::npos && place.back() == ')')
      place = place.substr(0, colon + 2) + Say(lang, place.substr(colon + 2, place.size() - colon - 3)) + ")";
    return Say(lang, prefix) + Say(lang, action) + place;
  }

  // The port: --port COMn or a device path, else [Com] Port of the settings.
  void ChoosePort();
  // Runs one session; a failure throws with its status.
  void RunSession(const TSessionRequest& request);
  void RunSession(std::string_view script) { RunSession(TSessionRequest{script, {}, {}, {}}); }
  // Why the last session could not open the port, with the device and the
  // reason where the port said one.
  std::string PortFailure() const { return PortFailure(lang_); }
  std::string PortFailure(Language lang) const;
  std::unique_ptr<CliSession> NewSession();

  // ZeCon.ini as the window reads it, read once.
  const TProgramSettings& Settings() const;

  // The registry file: --registry, else [Com] File of the settings.
  std::string RegistryPath() const;
  struct TRegistry {
    std::vector<std::string> Lines;
    SignalTable Signals;
    bool Incomplete = false;  // a line was dropped because the table was full
  };
  // Reads the registry; a file that does not exist is empty when `mayBeNew`.
  // With `onlyButton` (a button key), only that button's lines and signals.
  void LoadRegistry(const std::string& path, TRegistry& registry, bool mayBeNew,
                    std::string_view onlyButton = {}) const;
  // MAKER CATEGORY NUMBER, checked, as the registry holds them (CP932): a
  // button the panel has, or also the save-only number when `saveOnly`.
  std::string ButtonKeyOf(const std::vector<std::string>& button, bool saveOnly, int* number = nullptr,
                          std::string* category = nullptr) const;

  std::string ReadTextFile(const std::string& path) const;
  // Why a file was not read, in the language.
  std::string ReadRefusalReason(const EFileReadError& e) const { return ReadRefusalReason(e, lang_); }
  std::string ReadRefusalReason(const EFileReadError& e, Language lang) const;

  // What a press of a registered button sends (the press action over the
  // registry file); refused as the window refuses it.
  struct TPressOf {
    TSessionRequest Request;
    bool IsCode = false;
    std::string Line;  // the entry line (CP932)
  };
  TPressOf PressOf(const std::string& key, bool dataFirst) const;
  // The two exchanges of "PCの時刻を設定" in a new session; the date and time sent.
  std::pair<std::string, std::string> ClockFromPc();

  // Bytes that are no UTF-8 (a device path of the file system) become
  // U+FFFD rather than ending the program.
  void Print(const json& data) { *env_.Out << data.dump(2, ' ', false, json::error_handler_t::replace) << "\n"; }
  // The check of an information reply, with what it says on standard error
  // (whatever --quiet says: it is about the data). Unusable: status 3.
  void CheckReply(bool forTimerList);

  TOptions o_;
  TCliEnvironment& env_;
  Language lang_;
  ProfileFile profile_;
  mutable std::optional<TProgramSettings> settings_;
  int portIndex_ = 0;
  std::string portPath_;  // set by --port PATH
  std::unique_ptr<PosixSerialPort> serial_;
  std::unique_ptr<CliSession> session_;
  std::function<void()> ticks_;
};

}  // namespace zecon::cli
