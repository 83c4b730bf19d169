// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a subcommand that all of them share.
#include "Runner.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "CliSession.h"
#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/device/InfoReply.h"
#include "core/learning/Registration.h"
#include "core/link/PosixSerialPort.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/RegistryLoad.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "core/link/ComPort.h"
#include "core/settings/PortPaths.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/ProfileFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

void Runner::ChoosePort() {
  if (!o_.Port.empty()) {
    const std::string& p = o_.Port;
    if (const std::optional<int> index = ComPortIndex(p)) {
      portIndex_ = *index;
    } else if (p.find('/') != std::string::npos) {
      portIndex_ = 0;
      portPath_ = p;
    } else {
      Refuse(S("ポートは COM1～COM5 かデバイスのパスです"));
    }
  }
  // A COM port's handshake has one home, [Ports] of the settings, which the
  // window's 環境 page shows too.
  if (!o_.Handshake.empty() && portPath_.empty())
    Refuse(S("--handshake はデバイスのパスを --port に指定したときだけ使えます (COM1～COM5 のハンドシェイクは ZeCon.ini の [Ports] で設定します)"));
  if (!o_.Port.empty()) return;
  // Out of range, the window says so and uses COM1: so does the command line.
  if (Settings().PortOutOfRange) Note(S(Japanese(TMessage::PortSettingCaption)) + ": " + S(Japanese(TMessage::OutOfRange)));
  portIndex_ = Settings().PortIndex;
}

std::unique_ptr<CliSession> Runner::NewSession() {
  SerialPort* port = env_.Port;
  if (port == nullptr) {
    if (!serial_) {
      PosixSerialPort::Resolver resolver = PortSettingsOf(profile_);
      if (!portPath_.empty()) {
        // The handshake belongs to the device, not to the name it is given:
        // the one asked for, else that of the COM port naming the same device.
        resolver = [this](const std::string&) {
          if (!o_.Handshake.empty())
            return TPortSettings(portPath_, o_.Handshake == "none" ? THandshake::None : THandshake::CtsDsr);
          return TPortSettings(portPath_, DeviceHandshake(profile_, portPath_).value_or(THandshake::CtsDsr));
        };
      }
      serial_ = std::make_unique<PosixSerialPort>(resolver, env_.LockFolders);
    }
    port = serial_.get();
  }
  if (!ticks_) ticks_ = env_.Ticks();
  return std::make_unique<CliSession>(*port, portIndex_, ticks_);
}

namespace {
// What a session that ended so says, in every language.
constexpr const char* kInterruptedText = "中断しました";
// Cut off after the unit answered: what was written may have been acted on.
constexpr const char* kInterruptedReachedText = "中断しました (命令はユニットに届いています)";
constexpr const char* kSentText = "送信しました";
}  // namespace

std::string Runner::PortFailure(Language lang) const {
  if (serial_ && serial_->LastOpenFailure().Error != 0) {
    const TOpenFailure& failure = serial_->LastOpenFailure();
    std::string name = failure.Device;
    if (portPath_.empty()) name = failure.ComName + (failure.Device.empty() ? "" : " (" + failure.Device + ")");
    return Say(lang, "{} を開けません: {}", {name, OpenFailureReason(failure, lang == Language::Japanese)});
  }
  return session_ ? SayCp932(lang, session_->Message()) : std::string();
}

void Runner::RunSession(const TSessionRequest& request) {
  switch (session_->Run(request)) {
    case TSessionEnd::Done:
      return;
    case TSessionEnd::PortFailed: {
      // The window says only what the engine says ("COM1 open error!"); the
      // message also names the device and the reason.
      const std::string& window = session_->Message();
      throw TFailure{kExitPortFailed, PortFailure(),
                     window.empty() ? PortFailure(Language::Japanese) : SjisToUtf8(window)};
    }
    case TSessionEnd::Timeout:
      throw TFailure{kExitNoAnswer, S932(session_->Message()), SayCp932(Language::Japanese, session_->Message())};
    case TSessionEnd::Refused:
      RefuseSayingCp932(session_->Message());
    case TSessionEnd::Interrupted: {
      const char* text = session_->Engine.UnitAnswered() ? kInterruptedReachedText : kInterruptedText;
      throw TFailure{kExitInterrupted, S(text), text};
    }
  }
}

Runner::TOutcome Runner::PressButton(const std::string& key, bool dataFirst) {
  std::optional<TOutcome> failed = FailureOf([&] {
    const TPressOf press = PressOf(key, dataFirst);
    session_ = NewSession();
    RunSession(press.Request);
  });
  session_.reset();
  return failed ? *failed : TOutcome{kExitDone, S(kSentText), kSentText};
}

Runner::TOutcome Runner::SetClockFromPc() {
  std::optional<TOutcome> failed = FailureOf([&] { ClockFromPc(); });
  session_.reset();
  return failed ? *failed : TOutcome{kExitDone, S(kSentText), kSentText};
}

std::optional<std::vector<std::string>> Runner::ReadRegistryAgain(TOutcome& why) const {
  TRegistry registry;
  if (std::optional<TOutcome> failed = FailureOf([&] { LoadRegistry(RegistryPath(), registry, false); })) {
    why = std::move(*failed);
    return std::nullopt;
  }
  return std::move(registry.Lines);
}

const TProgramSettings& Runner::Settings() const {
  if (!settings_) settings_ = ReadProgramSettings(profile_);
  return *settings_;
}

std::string Runner::RegistryPath() const {
  std::string path = o_.Registry;
  if (path.empty()) path = Settings().File;
  if (NamesNoFile(path)) Refuse(S("登録ファイルが指定されていません (--registry)"));
  return path;
}

std::string Runner::ReadTextFile(const std::string& path) const {
  // The file of "timer put", else a registry: each with the limit the core gives it.
  const std::size_t limit = !o_.TimerFile.empty() && path == o_.TimerFile ? kTimerFileLimit : kRegistryFileLimit;
  try {
    return ReadWholeFile(path, limit);
  } catch (const EFileReadError& e) {
    throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {path, ReadRefusalReason(e)}),
                   Say(Language::Japanese, Japanese(TMessage::CannotReadNamed),
                       {path, ReadRefusalReason(e, Language::Japanese)})};
  }
}

std::string Runner::ReadRefusalReason(const EFileReadError& e, Language lang) const {
  if (e.Refusal == TReadRefusal::TooLarge) return Say(lang, kTooLargeText, {std::to_string(e.Limit)});
  if (e.Error != 0) return std::strerror(e.Error);
  return Say(lang, kNotARegularFileText);
}

void Runner::CheckSettingsFile() const {
  try {
    ReadWholeFileIfExists(profile_.Path(), kProfileFileLimit);
  } catch (const EFileReadError& e) {
    throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {profile_.Path(), ReadRefusalReason(e)})};
  }
}

void Runner::RemoveSaveLeftoversOfItsFile(bool registry, bool timerFile) {
  if (timerFile && !o_.TimerFile.empty()) RemoveSaveLeftovers(o_.TimerFile);
  if (registry) {
    try {
      RemoveSaveLeftovers(RegistryPath());
    } catch (const TFailure&) {
      // No registry named: the command itself refuses.
    }
  }
}

void Runner::LoadRegistry(const std::string& path, TRegistry& registry, bool mayBeNew,
                          std::string_view onlyButton) const {
  if (mayBeNew && access(path.c_str(), F_OK) != 0 && errno == ENOENT) return;
  // In the order of the window's sorted list, so that a press finds the same line.
  TLoadedRegistry loaded = LoadRegistryEntries(ReadTextFile(path), onlyButton);
  registry.Lines = std::move(loaded.Lines);
  registry.Signals = std::move(loaded.Signals);
  registry.Incomplete = loaded.Incomplete;
}

std::string Runner::ButtonKeyOf(const std::vector<std::string>& button, bool saveOnly, int* number,
                                std::string* category) const {
  // The maker the registry would hold: a name CP932 cannot hold exactly, or
  // one with a control byte, names no entry and may not make one.
  const TEntryText checked = EntryTextFromUtf8(button.at(0), TEntryField::Maker);
  if (!checked.Refusal.empty()) Refuse(S932(checked.Refusal));
  const std::string& maker = checked.Text;
  if (maker.empty()) Refuse(S(Japanese(TMessage::NoMaker)));
  if (maker.size() > kEntryMakerLimit) Refuse(S(Japanese(TMessage::MakerTooLong)));
  const std::string& cat = button.at(1);
  const std::optional<TCategory> panel = CategoryNamed(cat);
  if (!panel) Refuse(S("カテゴリーは TV1, TV2, VTR1, VTR2, USER のいずれかです"));
  int n = 0;
  const std::string& digits = button.at(2);
  if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
      }) || (n = std::stoi(digits)) < 1)
    Refuse(S("ボタン番号は 1～99 の整数です"));
  // A button the panel does not have is one no press can ever send.
  const bool allowed = saveOnly ? IsRegistrableButton(cat, n) : PanelHasButton(cat, n);
  if (!allowed) Refuse(S("{} のボタンは 1～{} です", {cat, std::to_string(panel->Buttons)}));
  if (number) *number = n;
  if (category) *category = cat;
  return ButtonKey(SpacesToUnderscores(maker), cat, n);
}

// ---- Subcommands -------------------------------------------------------------


void Runner::CheckReply(bool forTimerList) {
  const TInfoReplyCheck check =
      CheckInfoReply(session_->Engine.InfoBuffer.CStr(), session_->Engine.ReplyCut(), forTimerList);
  if (!check.Usable) throw TFailure{kExitNoAnswer, S932(check.Message)};
  if (!check.Message.empty()) *env_.Err << "zecon-cli: " << S932(check.Message) << "\n";
}

}  // namespace zecon::cli
