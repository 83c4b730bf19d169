// SPDX-License-Identifier: GPL-3.0-or-later
// What every subcommand of zecon-cli shares: the environment and the
// language of its messages, the settings file, the port and the session it
// opens, the registry it reads, its output with or without --json, and how a
// refusal becomes a message and an exit status. The service (cli/serve)
// presses through the same context. Each subcommand family is a file of its
// own (PortsCommand, DeviceCommands, SignalCommands, TimerCommands,
// ListCommand, ServeCommand) with its options and its functions; Cli.cpp
// wires the arguments to them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CliEnvironment.h"
#include "CliSession.h"
#include "Failure.h"
#include "Messages.h"
#include "WireTrace.h"
#include "actions/Learn.h"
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

// What --json prints on standard output for a command that failed, beside
// the message on standard error: {"error": MESSAGE, "status": STATUS}.
json ErrorJson(const std::string& message, int status);

// An entry as its line stands in the registry file, in typed fields:
// maker, category, number, kind, comment, and "code" (CODE) or "signal"
// (DATA, the signal text `signal`: the line in memory holds only a slot
// number, which changes between runs). `line` is CP932.
json EntryJson(std::string_view line, std::string_view signal);

// The options every subcommand takes, before or after its name.
struct TCommonOptions {
  std::string Port, Registry, Config;
  std::string Handshake;  // "none" or "cts-dsr" for --port PATH; empty when not given
  bool Quiet = false, Json = false;
  bool Verbose = false;  // the bytes of the line on standard error
};

class TCliContext {
 public:
  TCliContext(TCommonOptions options, TCliEnvironment& env)
      : o_(std::move(options)),
        env_(env),
        lang_(env.Lang ? *env.Lang : LanguageFromEnvironment()),
        profile_(o_.Config.empty() ? DefaultProfilePath() : o_.Config) {
    // The trace's times count from here: the command line has just been read.
    if (o_.Verbose) trace_ = std::make_unique<TWireTrace>(*env_.Err, TWireTrace::Clock::now());
  }

  // ---- The environment, the language and the messages -----------------------
  TCliEnvironment& Env() { return env_; }
  Language Lang() const { return lang_; }
  std::string S(std::string_view japanese, std::initializer_list<std::string_view> args = {}) const {
    return Say(lang_, japanese, args);
  }
  std::string S932(const std::string& cp932) const { return SayCp932(lang_, cp932); }
  // A line on standard error unless --quiet.
  void Note(const std::string& message) {
    if (!o_.Quiet) *env_.Err << "zecon-cli: " << message << "\n";
  }
  // A line on standard error whatever --quiet says: it is about the data.
  void Warn(const std::string& message) { *env_.Err << "zecon-cli: " << message << "\n"; }

  // ---- Output ----------------------------------------------------------------
  bool AsJson() const { return o_.Json; }
  std::ostream& Out() { return *env_.Out; }
  // Bytes that are no UTF-8 (a device path of the file system) become
  // U+FFFD rather than ending the program.
  void Print(const json& data) { *env_.Out << data.dump(2, ' ', false, json::error_handler_t::replace) << "\n"; }

  // ---- Refusals and failures -------------------------------------------------
  [[noreturn]] void Refuse(const std::string& message) const { throw TFailure{kExitRefused, message}; }
  // A refusal the service also shows in the window's words.
  [[noreturn]] void RefuseSaying(std::string_view japanese) const {
    throw TFailure{kExitRefused, S(japanese), Say(Language::Japanese, japanese)};
  }
  [[noreturn]] void RefuseSayingCp932(const std::string& cp932) const {
    throw TFailure{kExitRefused, S932(cp932), SayCp932(Language::Japanese, cp932)};
  }

  // Runs a command and turns what it throws into a message and a status.
  template <typename Command>
  int Guard(Command command) {
    try {
      return command();
    } catch (const TFailure& failure) {
      return Fail(failure.Status, failure.Message);
    } catch (const EConvertError& e) {
      return Fail(kExitRefused, ConversionMessage(e));
    } catch (const EInOutError& e) {
      return Fail(kExitFileError, InOutMessage(e));
    }
  }

  // ---- The settings ----------------------------------------------------------
  const ProfileFile& Profile() const { return profile_; }
  // ZeCon.ini as the window reads it, read once.
  const TProgramSettings& Settings() const;
  // The settings file exists but cannot be read (a folder, a device, no
  // permission): refused, as an unreadable registry is, rather than taken
  // for no settings.
  void CheckSettingsFile() const;

  // ---- The port and its session ----------------------------------------------
  // The port: --port COMn or a device path, else [Com] Port of the settings.
  void ChoosePort();
  // The device of the chosen port: the path given, else that of the COM port.
  std::string ChosenDevice() const;
  // A new session on the chosen port, the one RunSession and CheckReply use.
  CliSession& OpenSession();
  CliSession& Session() { return *session_; }
  // Runs one exchange in the open session; a failure throws with its status.
  void RunSession(const TSessionRequest& request);
  void RunSession(std::string_view script) { RunSession(TSessionRequest{script, {}, {}, {}}); }
  // The check of the session's information reply, with what it says on
  // standard error (whatever --quiet says: it is about the data). Unusable: status 3.
  void CheckReply(bool forTimerList);

  // ---- Files and the registry ------------------------------------------------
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
  // A new entry of learn --register (and of the service's learning), texts
  // as the registry holds them (CP932): refused, before the unit is asked,
  // as the file stands now (a full table, what the registry would refuse of
  // the entry); then registered with its learned signal in the file as it is
  // by then, read again under the registry's lock. The entry's line.
  void CheckNewEntry(const std::string& path, const TNewEntry& entry) const;
  std::string RegisterNewEntry(const std::string& path, const TNewEntry& entry) const;
  // Removes what saves killed half-way left beside the registry (before
  // "learn --register" writes it) or beside another file the command writes.
  void RemoveRegistrySaveLeftovers() const;
  void RemoveSaveLeftoversOf(const std::string& file) const;
  // A whole file of at most `limit` bytes; refused with status 4 and why.
  // With `orPipe`, a FIFO or a descriptor given (/dev/stdin, <(...)) too.
  std::string ReadTextFile(const std::string& path, std::size_t limit, bool orPipe = false) const;
  // Why a file was not read, in the language.
  std::string ReadRefusalReason(const EFileReadError& e) const { return ReadRefusalReason(e, lang_); }
  std::string ReadRefusalReason(const EFileReadError& e, Language lang) const;

  // ---- Presses and the clock, for `send` and `clock` as for the service ------
  // What a press of a registered button sends (the press action over the
  // registry file); refused as the window refuses it.
  struct TPressOf {
    TSessionRequest Request;
    bool IsCode = false;
    std::string Line;    // the entry line (CP932)
    std::string Signal;  // the signal text of a DATA entry
  };
  TPressOf PressOf(const std::string& key, bool dataFirst) const;
  // The two exchanges of "PCの時刻を設定" in a new session; the date and time sent.
  std::pair<std::string, std::string> ClockFromPc();

  // ---- What the service (cli/serve) asks: one exchange at a time -------------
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
  // A learning of the service's, in the exchanges and with the refusals of
  // learn --register, in steps with the service's own wait for the remote
  // between them (serve/Learning.cpp). The entry's texts as the registry
  // will hold them (CP932).
  struct TLearningEntry {
    std::string Maker, Category, Comment;
    int Number = 0;
  };
  // What learn --register refuses before the unit is asked; `entry` set when
  // nothing is (Status kExitDone).
  TOutcome CheckLearning(const std::string& maker, const std::string& category, int number,
                         const std::string& comment, TLearningEntry& entry) const;
  // The unit waits for a remote's signal, in a session of its own.
  TOutcome StartLearning();
  // The learned signal read back, and registered to the entry's button in
  // the file as it is now, under the registry's lock.
  TOutcome FinishLearning(const TLearningEntry& entry);
  // The 100 ms tick every session waits on from now on.
  void UseTicks(std::function<void()> ticks) { ticks_ = std::move(ticks); }

 private:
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
      return TOutcome{kExitRefused, ConversionMessage(e), ConversionMessage(e, Language::Japanese)};
    } catch (const EInOutError& e) {
      return TOutcome{kExitFileError, InOutMessage(e), InOutMessage(e, Language::Japanese)};
    }
  }

  int Fail(int status, const std::string& message) {
    *env_.Err << "zecon-cli: " << message << "\n";
    if (o_.Json) Print(ErrorJson(message, status));
    return status;
  }
  std::string ConversionMessage(const EConvertError& e) const { return ConversionMessage(e, lang_); }
  std::string ConversionMessage(const EConvertError& e, Language lang) const;
  // "ファイル入出力エラー: <what> (<file>: <reason>)", made from its parts in the language.
  std::string InOutMessage(const EInOutError& e) const { return InOutMessage(e, lang_); }
  std::string InOutMessage(const EInOutError& e, Language lang) const;

  // Why the last session could not open the port, with the device and the
  // reason where the port said one.
  std::string PortFailure() const { return PortFailure(lang_); }
  std::string PortFailure(Language lang) const;
  std::unique_ptr<CliSession> NewSession();

  TCommonOptions o_;
  TCliEnvironment& env_;
  Language lang_;
  ProfileFile profile_;
  mutable std::optional<TProgramSettings> settings_;
  int portIndex_ = 0;
  std::string portPath_;  // set by --port PATH
  // -v: told by serial_, so it goes after it.
  std::unique_ptr<TWireTrace> trace_;
  std::unique_ptr<PosixSerialPort> serial_;
  std::unique_ptr<CliSession> session_;
  std::function<void()> ticks_;
};

}  // namespace zecon::cli
