// SPDX-License-Identifier: GPL-3.0-or-later
// The context every subcommand of zecon-cli and the service share.
#include "CliContext.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "actions/DeviceSetting.h"
#include "actions/Press.h"
#include "core/device/InfoReply.h"
#include "core/device/PcClock.h"
#include "core/files/SafeFile.h"
#include "core/link/ComPort.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/RegistryGuard.h"
#include "core/registry/RegistryLoad.h"
#include "core/registry/SignalRegistry.h"
#include "core/settings/PortPaths.h"

namespace zecon::cli {

json ErrorJson(const std::string& message, int status) {
  return {{"error", message}, {"status", status}};
}

json EntryJson(std::string_view line, std::string_view signal) {
  const EntryLine entry(line);
  // A number word that is no number (a hand-made line) stays a text.
  const std::string_view digits = entry.Number();
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  const bool isNumber = !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
  json fields = {{"maker", SjisToUtf8(entry.Maker())},
                 {"category", SjisToUtf8(entry.Category())},
                 {"number", isNumber ? json(number) : json(SjisToUtf8(digits))},
                 {"kind", SjisToUtf8(entry.Kind())},
                 {"comment", SjisToUtf8(entry.Comment())}};
  if (entry.IsCode()) {
    fields["code"] = SjisToUtf8(entry.Payload());
  } else {
    fields["signal"] = std::string(signal);
  }
  return fields;
}

void TCliContext::ChoosePort() {
  if (!o_.Port.empty()) {
    const std::string& p = o_.Port;
    if (const std::optional<int> index = ComPortIndex(p)) {
      portIndex_ = *index;
    } else if (p.find('/') != std::string::npos || access(p.c_str(), F_OK) == 0) {
      // A path of the folder the command runs in ("zk") is a path too, when
      // such a file exists; a typo of a COM name is not.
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

std::string TCliContext::ChosenDevice() const {
  return portPath_.empty() ? PortPath(profile_, ComPortName(portIndex_)) : portPath_;
}

CliSession& TCliContext::OpenSession() {
  session_ = NewSession();
  return *session_;
}

std::unique_ptr<CliSession> TCliContext::NewSession() {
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
      if (trace_)
        serial_->SetObserver([trace = trace_.get()](PosixSerialPort::TDirection direction, std::string_view bytes) {
          trace->Bytes(direction, bytes);
        });
    }
    port = serial_.get();
  }
  if (!ticks_) ticks_ = env_.Ticks();
  if (!trace_) return std::make_unique<CliSession>(*port, portIndex_, ticks_);
  // What a pass wrote or read is a line of its own, told before the next tick.
  return std::make_unique<CliSession>(*port, portIndex_, [trace = trace_.get(), ticks = ticks_] {
    trace->Flush();
    ticks();
  });
}

namespace {
// What a session that ended so says, in every language.
constexpr const char* kInterruptedText = "中断しました";
// Cut off after the unit answered: what was written may have been acted on.
constexpr const char* kInterruptedReachedText = "中断しました (命令はユニットに届いています)";
constexpr const char* kSentText = "送信しました";
}  // namespace

std::string TCliContext::PortFailure(Language lang) const {
  if (serial_ && serial_->LastOpenFailure().Error != 0) {
    const TOpenFailure& failure = serial_->LastOpenFailure();
    std::string name = failure.Device;
    if (portPath_.empty()) name = failure.ComName + (failure.Device.empty() ? "" : " (" + failure.Device + ")");
    return Say(lang, "{} を開けません: {}", {name, OpenFailureReason(failure, SayerIn(lang))});
  }
  return session_ ? SayCp932(lang, session_->Message()) : std::string();
}

void TCliContext::RunSession(const TSessionRequest& request) {
  const TSessionEnd end = session_->Run(request);
  if (trace_) trace_->Flush();
  switch (end) {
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

TCliContext::TPressOf TCliContext::PressOf(const std::string& key, bool dataFirst) const {
  TRegistry registry;
  LoadRegistry(RegistryPath(), registry, false, key);
  TPress press = PressEntry(registry.Lines, registry.Signals, key, dataFirst);
  if (press.Refusal) RefuseSaying(Japanese(*press.Refusal));
  const std::string& line = registry.Lines[press.Entry];
  std::string signal;
  if (!press.IsCode) signal = std::string(registry.Signals.Text(EntryLine(line).Slot()));
  return {std::move(press.Request), press.IsCode, line, std::move(signal)};
}

std::pair<std::string, std::string> TCliContext::ClockFromPc() {
  // As the window's "PCの時刻を設定": the clock is read just before each of the
  // two exchanges, so that the unit does not end behind by the first one.
  const TClockFields forDate = PcClockFields(env_.Now());
  const TSetting date = ClockDateSetting(forDate);
  if (date.Refused()) RefuseSayingCp932(date.Checked.Refusal);
  session_ = NewSession();
  RunSession(date.Request);
  const TClockFields forTime = PcClockFields(env_.Now());
  const TSetting time = ClockTimeSetting(forTime);
  if (time.Refused()) RefuseSayingCp932(time.Checked.Refusal);
  RunSession(time.Request);
  return {forDate.Date, forTime.Time};
}

TCliContext::TOutcome TCliContext::PressButton(const std::string& key, bool dataFirst) {
  std::optional<TOutcome> failed = FailureOf([&] {
    const TPressOf press = PressOf(key, dataFirst);
    session_ = NewSession();
    RunSession(press.Request);
  });
  session_.reset();
  return failed ? *failed : TOutcome{kExitDone, S(kSentText), kSentText};
}

TCliContext::TOutcome TCliContext::SetClockFromPc() {
  std::optional<TOutcome> failed = FailureOf([&] { ClockFromPc(); });
  session_.reset();
  return failed ? *failed : TOutcome{kExitDone, S(kSentText), kSentText};
}

std::optional<std::vector<std::string>> TCliContext::ReadRegistryAgain(TOutcome& why) const {
  TRegistry registry;
  if (std::optional<TOutcome> failed = FailureOf([&] { LoadRegistry(RegistryPath(), registry, false); })) {
    why = std::move(*failed);
    return std::nullopt;
  }
  return std::move(registry.Lines);
}

const TProgramSettings& TCliContext::Settings() const {
  if (!settings_) settings_ = ReadProgramSettings(profile_);
  return *settings_;
}

std::string TCliContext::RegistryPath() const {
  std::string path = o_.Registry;
  if (path.empty()) path = Settings().File;
  if (NamesNoFile(path)) Refuse(S("登録ファイルが指定されていません (--registry)"));
  return path;
}

std::string TCliContext::ReadTextFile(const std::string& path, std::size_t limit, bool orPipe) const {
  try {
    return orPipe ? ReadWholeFileOrPipe(path, limit) : ReadWholeFile(path, limit);
  } catch (const EFileReadError& e) {
    throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {path, ReadRefusalReason(e)}),
                   Say(Language::Japanese, Japanese(TMessage::CannotReadNamed),
                       {path, ReadRefusalReason(e, Language::Japanese)})};
  }
}

std::string TCliContext::ReadRefusalReason(const EFileReadError& e, Language lang) const {
  return zecon::ReadRefusalReason(e, SayerIn(lang));
}

void TCliContext::CheckSettingsFile() const {
  try {
    ReadWholeFileIfExists(profile_.Path(), kProfileFileLimit);
  } catch (const EFileReadError& e) {
    throw TFailure{kExitFileError, S(Japanese(TMessage::CannotReadNamed), {profile_.Path(), ReadRefusalReason(e)})};
  }
}

void TCliContext::RemoveRegistrySaveLeftovers() const {
  try {
    RemoveSaveLeftovers(RegistryPath());
  } catch (const TFailure&) {
    // No registry named: the command itself refuses.
  }
}

void TCliContext::RemoveSaveLeftoversOf(const std::string& file) const { RemoveSaveLeftovers(file); }

void TCliContext::LoadRegistry(const std::string& path, TRegistry& registry, bool mayBeNew,
                          std::string_view onlyButton) const {
  if (mayBeNew && access(path.c_str(), F_OK) != 0 && errno == ENOENT) return;
  // In the order of the window's sorted list, so that a press finds the same line.
  TLoadedRegistry loaded = LoadRegistryEntries(ReadTextFile(path, kRegistryFileLimit), onlyButton);
  registry.Lines = std::move(loaded.Lines);
  registry.Signals = std::move(loaded.Signals);
  registry.Incomplete = loaded.Incomplete;
}

void TCliContext::CheckNewEntry(const std::string& path, const TNewEntry& entry) const {
  TRegistry registry;
  LoadRegistry(path, registry, true);
  // Written back, a file the table had no room for would lose lines; a full
  // table takes no new signal. Either way it is full, as the window would
  // say when the registration is made.
  if (registry.Incomplete) RefuseSayingCp932(TableFullMessage());
  const TRegistration probe = CheckSignalEntry(registry.Signals, entry);
  if (!probe.Line) RefuseSayingCp932(probe.Refusal);
}

std::string TCliContext::RegisterNewEntry(const std::string& path, const TNewEntry& entry) const {
  // Others may have written the file while the unit learned: the one new
  // line goes into the file as it is now, read again under the lock that
  // every writer of the registry holds until its write is done.
  const RegistryLock lock(path);
  TRegistry current;
  LoadRegistry(path, current, true);
  if (current.Incomplete) RefuseSayingCp932(TableFullMessage());
  const TRegistration made = RegisterEntry(current.Signals, entry);
  if (!made.Line) RefuseSayingCp932(made.Refusal);
  InsertEntryLine(current.Lines, *made.Line);
  ReplaceFileContents(path, BuildRegistryFile(current.Lines, current.Signals));
  return *made.Line;
}

std::string TCliContext::ConversionMessage(const EConvertError& e, Language lang) const {
  return Say(lang, kNotAnIntegerText, {SjisToUtf8(e.Text)});
}

std::string TCliContext::InOutMessage(const EInOutError& e, Language lang) const {
  // A failure of the window's alone (none reaches the command line) in its own words.
  if (e.Parts() == nullptr) return SjisToUtf8(e.what());
  return Say(lang, Japanese(TMessage::InOutErrorPrefix)) + InOutWords(*e.Parts(), SayerIn(lang));
}

void TCliContext::CheckReply(bool forTimerList) {
  const TInfoReplyCheck check =
      CheckInfoReply(session_->Engine.InfoBuffer.CStr(), session_->Engine.ReplyCut(), forTimerList);
  if (!check.Usable) throw TFailure{kExitNoAnswer, S932(check.Message)};
  if (!check.Message.empty()) Warn(S932(check.Message));
}

}  // namespace zecon::cli
