#include "Cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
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
#include "TerminalText.h"
#include "controls/Errors.h"
#include "controls/SafeFile.h"
#include "controls/WholeFile.h"
#include "device/DeviceParameters.h"
#include "device/InfoReply.h"
#include "device/PcClock.h"
#include "learning/LearningTexts.h"
#include "learning/Registration.h"
#include "learning/SignalText.h"
#include "link/Commands.h"
#include "link/DeviceLock.h"
#include "link/PosixSerialPort.h"
#include "registry/RegistryFile.h"
#include "registry/RegistryGuard.h"
#include "registry/SignalRegistry.h"
#include "registry/SignalTable.h"
#include "remote/ButtonEntry.h"
#include "settings/PortPaths.h"
#include "settings/ProfileFile.h"
#include "text/ByteText.h"
#include "text/Cp932.h"
#include "timer/TimerFile.h"
#include "timer/TimerLine.h"
#include "timer/TimerText.h"

namespace zecon::cli {
namespace {

using nlohmann::json;

// A refusal carried to the end of the command with its exit status.
struct TFailure {
  int Status;
  std::string Message;  // UTF-8, in the user's language
};

constexpr const char* kCategories[] = {"TV1", "TV2", "VTR1", "VTR2", "USER"};
constexpr std::size_t kMakerLimit = 10;  // the maker boxes' limit, in CP932 bytes
constexpr std::size_t kCommentLimit = 40;

// What the options of the command line ask for, before any subcommand runs.
struct TOptions {
  std::string Port, Registry, Config;
  bool Quiet = false, Json = false;
  // send
  std::vector<std::string> Button;  // MAKER CATEGORY NUMBER
  std::string Code, First;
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

  // Removes what saves killed half-way left beside the file the command
  // writes: the registry of "learn --register", the file of "timer get".
  void RemoveSaveLeftoversOfItsFile(bool registry, bool timerFile) const;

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

  int Fail(int status, const std::string& message) {
    *env_.Err << "zecon-cli: " << message << "\n";
    return status;
  }
  void Note(const std::string& message) {
    if (!o_.Quiet) *env_.Err << "zecon-cli: " << message << "\n";
  }
  std::string ConversionMessage(const std::string& what) const {
    // "'<text>' は整数ではありません": the text between the quotes.
    const std::string utf8 = SjisToUtf8(what);
    const std::size_t open = utf8.find('\'');
    const std::size_t close = utf8.rfind('\'');
    if (open == std::string::npos || close <= open) return utf8;
    return S("'{}' は整数ではありません", {std::string_view(utf8).substr(open + 1, close - open - 1)});
  }

  // "ファイル入出力エラー: <what> (<file>: <reason>)" with its two texts in the language.
  std::string InOutMessage(const std::string& what) const {
    const std::string utf8 = SjisToUtf8(what);
    const std::string prefix = "ファイル入出力エラー: ";
    if (utf8.rfind(prefix, 0) != 0) return utf8;
    const std::size_t open = utf8.find(" (", prefix.size());
    const std::string action = utf8.substr(prefix.size(), open - prefix.size());
    return S(prefix) + S(action) + (open == std::string::npos ? "" : utf8.substr(open));
  }

  // The port: --port COMn or a device path, else [Com] Port of the settings.
  void ChoosePort();
  // Runs one session; a failure throws with its status.
  void RunSession(std::string_view script);
  std::unique_ptr<CliSession> NewSession();

  // The registry file: --registry, else [Com] File of the settings.
  std::string RegistryPath() const;
  struct TRegistry {
    std::vector<std::string> Lines;
    SignalTable Signals;
    bool Incomplete = false;  // a line was dropped because the table was full
  };
  // Reads the registry; a file that does not exist is empty when `mayBeNew`.
  void LoadRegistry(const std::string& path, TRegistry& registry, bool mayBeNew) const;
  // MAKER CATEGORY NUMBER, checked, as the registry holds them (CP932).
  std::string ButtonKeyOf(const std::vector<std::string>& button, int* number = nullptr,
                          std::string* category = nullptr) const;

  std::string ReadTextFile(const std::string& path) const;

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
  int portIndex_ = 0;
  std::string portPath_;  // set by --port PATH
  std::unique_ptr<PosixSerialPort> serial_;
  std::unique_ptr<CliSession> session_;
  std::function<void()> ticks_;
};

void Runner::ChoosePort() {
  if (!o_.Port.empty()) {
    const std::string& p = o_.Port;
    if (p.size() == 4 && p.compare(0, 3, "COM") == 0 && p[3] >= '1' && p[3] <= '5') {
      portIndex_ = p[3] - '1';
    } else if (p.find('/') != std::string::npos) {
      portIndex_ = 0;
      portPath_ = p;
    } else {
      Refuse(S("ポートは COM1～COM5 かデバイスのパスです"));
    }
    return;
  }
  const int port = profile_.GetPrivateProfileInt("Com", "Port", 1);
  portIndex_ = port >= 1 && port <= 5 ? port - 1 : 0;
}

std::unique_ptr<CliSession> Runner::NewSession() {
  SerialPort* port = env_.Port;
  if (port == nullptr) {
    if (!serial_) {
      PosixSerialPort::Resolver resolver;
      if (!portPath_.empty()) {
        resolver = [path = portPath_](const std::string&) { return path; };
      } else {
        resolver = PortPaths(profile_);
      }
      serial_ = std::make_unique<PosixSerialPort>(resolver, env_.LockFolders);
    }
    port = serial_.get();
  }
  if (!ticks_) ticks_ = env_.Ticks();
  return std::make_unique<CliSession>(*port, portIndex_, ticks_);
}

void Runner::RunSession(std::string_view script) {
  switch (session_->Run(script)) {
    case TSessionEnd::Done:
      return;
    case TSessionEnd::PortFailed: {
      if (serial_ && serial_->LastOpenFailure().Error != 0) {
        const TOpenFailure& failure = serial_->LastOpenFailure();
        std::string name = failure.Device;
        if (portPath_.empty()) name = failure.ComName + (failure.Device.empty() ? "" : " (" + failure.Device + ")");
        throw TFailure{kExitPortFailed,
                       S("{} を開けません: {}", {name, OpenFailureReason(failure, lang_ == Language::Japanese)})};
      }
      throw TFailure{kExitPortFailed, S932(session_->Message())};
    }
    case TSessionEnd::Timeout:
      throw TFailure{kExitNoAnswer, S932(session_->Message())};
    case TSessionEnd::Refused:
      Refuse(S932(session_->Message()));
    case TSessionEnd::Interrupted:
      throw TFailure{kExitInterrupted, S("中断しました")};
  }
}

std::string Runner::RegistryPath() const {
  std::string path = o_.Registry;
  if (path.empty()) path = profile_.GetPrivateProfileString("Com", "File", "*.txt", kFileNameLimit + 2);
  if (NamesNoFile(path)) Refuse(S("登録ファイルが指定されていません (--registry)"));
  return path;
}

std::string Runner::ReadTextFile(const std::string& path) const {
  // The file of "timer put", else a registry: each with the limit the core gives it.
  const std::size_t limit = !o_.TimerFile.empty() && path == o_.TimerFile ? kTimerFileLimit : kRegistryFileLimit;
  try {
    return ReadWholeFile(path, limit);
  } catch (const EFileReadError& e) {
    std::string reason;
    if (e.Refusal == TReadRefusal::TooLarge) {
      reason = S(kTooLargeText, {std::to_string(e.Limit)});
    } else if (e.Error != 0) {
      reason = std::strerror(e.Error);
    } else {
      reason = S(kNotARegularFileText);
    }
    throw TFailure{kExitFileError, S("{} を読み込めません: {}", {path, reason})};
  }
}

void Runner::RemoveSaveLeftoversOfItsFile(bool registry, bool timerFile) const {
  if (timerFile && !o_.TimerFile.empty()) RemoveSaveLeftovers(o_.TimerFile);
  if (registry) {
    try {
      RemoveSaveLeftovers(RegistryPath());
    } catch (const TFailure&) {
      // No registry named: the command itself refuses.
    }
  }
}

void Runner::LoadRegistry(const std::string& path, TRegistry& registry, bool mayBeNew) const {
  if (mayBeNew && access(path.c_str(), F_OK) != 0 && errno == ENOENT) return;
  const std::string bytes = ReadTextFile(path);
  for (const RegistryWords& words : ReadRegistryLines(bytes)) {
    bool tableFull = false;
    std::optional<std::string> line = LoadedEntryLine(words, registry.Signals, tableFull);
    if (tableFull) registry.Incomplete = true;
    if (line) registry.Lines.push_back(std::move(*line));
  }
  // The order of the window's sorted list, so that a press finds the same line.
  std::stable_sort(registry.Lines.begin(), registry.Lines.end(), RegistryLineLess);
}

std::string Runner::ButtonKeyOf(const std::vector<std::string>& button, int* number,
                                std::string* category) const {
  // The maker the registry would hold: a name CP932 cannot hold exactly, or
  // one with a control byte, names no entry and may not make one.
  const TEntryText checked = EntryTextFromUtf8(button.at(0), TEntryField::Maker);
  if (!checked.Refusal.empty()) Refuse(S932(checked.Refusal));
  const std::string& maker = checked.Text;
  if (maker.empty()) Refuse(S("メーカーが指定されていません"));
  if (maker.size() > kMakerLimit) Refuse(S("メーカー名は10バイト迄です"));
  const std::string& cat = button.at(1);
  if (std::find(std::begin(kCategories), std::end(kCategories), cat) == std::end(kCategories))
    Refuse(S("カテゴリーは TV1, TV2, VTR1, VTR2, USER のいずれかです"));
  int n = 0;
  const std::string& digits = button.at(2);
  if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
      }) || (n = std::stoi(digits)) < 1)
    Refuse(S("ボタン番号は 1～99 の整数です"));
  if (number) *number = n;
  if (category) *category = cat;
  return ButtonKey(SpacesToUnderscores(maker), cat, n);
}

// ---- Subcommands -------------------------------------------------------------

int Runner::Ports() {
  const std::vector<TSerialDevice> devices = env_.Devices();
  PortProbe probe(env_.LockFolders);
  json data = {{"devices", json::array()}, {"ports", json::array()}};
  std::ostringstream text;
  for (const TSerialDevice& d : devices) {
    const TPortState state = probe.State(d.Path);
    data["devices"].push_back({{"path", d.Path},
                               {"vendor", d.Vendor},
                               {"model", d.Model},
                               {"serial", d.Serial},
                               {"state", PortStateName(state)}});
    text << ForTerminal(d.Path) << "\t" << PortStateName(state) << "\t" << ForTerminal(d.Vendor) << "\t"
         << ForTerminal(d.Model) << "\t" << ForTerminal(d.Serial) << "\n";
  }
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "COM" + std::to_string(i);
    // The settings file is CP932, as every text of the window.
    const std::string path = PortPath(profile_, name);
    const TPortState state = probe.State(path);
    const std::string shown = SjisToUtf8(path);
    data["ports"].push_back({{"name", name}, {"path", shown}, {"state", PortStateName(state)}});
    text << name << "\t" << ForTerminal(shown) << "\t" << PortStateName(state) << "\n";
  }
  if (o_.Json) {
    Print(data);
  } else {
    *env_.Out << text.str();
  }
  return kExitDone;
}

json Field(const std::optional<std::string>& value) {
  return value ? json(SjisToUtf8(*value)) : json(nullptr);
}

void Runner::CheckReply(bool forTimerList) {
  const TInfoReplyCheck check =
      CheckInfoReply(session_->Engine.InfoBuffer.CStr(), session_->Engine.ReplyCut(), forTimerList);
  if (!check.Usable) throw TFailure{kExitNoAnswer, S932(check.Message)};
  if (!check.Message.empty()) *env_.Err << "zecon-cli: " << S932(check.Message) << "\n";
}

int Runner::Info() {
  ChoosePort();
  session_ = NewSession();
  TDeviceFields fields;
  std::vector<std::string> timer;
  session_->OnInfoReply = [&] {
    fields = ParseDeviceFields(session_->Engine.InfoBuffer.CStr());
    timer = ParseTimerLines(session_->Engine.InfoBuffer.CStr());
  };
  session_->Engine.CommandText.Set(command::kInformation);
  RunSession(script::kInformation);
  // What is shown goes with the settings, as the device page takes them.
  CheckReply(false);

  // The keys are the names of "set".
  const std::pair<const char*, const std::optional<std::string>*> rows[] = {
      {"date", &fields.Date},       {"time", &fields.Time},         {"adjust", &fields.TimeAdjust},
      {"password", &fields.Password}, {"answer", &fields.AnswerTime}, {"wait", &fields.SendWait},
      {"ratio", &fields.Ratio}};
  if (o_.Json) {
    json data;
    for (const auto& [key, value] : rows) data[key] = Field(*value);
    data["timer"] = json::array();
    for (const std::string& line : timer) data["timer"].push_back(SjisToUtf8(line));
    Print(data);
    return kExitDone;
  }
  // The unit's bytes are shown, never obeyed by the terminal.
  for (const auto& [key, value] : rows)
    *env_.Out << key << "\t" << (*value ? ForTerminal(SjisToUtf8(**value)) : std::string()) << "\n";
  *env_.Out << "timer\t" << timer.size() << "\n";
  for (const std::string& line : timer) *env_.Out << ForTerminal(SjisToUtf8(line)) << "\n";
  return kExitDone;
}

int Runner::Send() {
  const bool byCode = !o_.Code.empty();
  if (byCode == !o_.Button.empty()) Refuse(S("MAKER CATEGORY NUMBER か --code CODE を指定して下さい"));
  std::string text;
  std::string_view scriptText;
  bool isCode = true;
  if (byCode) {
    if (!CodeKeyOfCode(o_.Code)) Refuse(S("コードは2桁の数字と * または # です (例 12*)"));
    text = o_.Code;
    scriptText = script::kSendCode;
  } else {
    const std::string key = ButtonKeyOf(o_.Button);
    TRegistry registry;
    LoadRegistry(RegistryPath(), registry, false);
    const bool dataFirst = o_.First.empty()
                               ? profile_.GetPrivateProfileString("Com", "FirstSend", "1").substr(0, 1) == "0"
                               : o_.First == "data";
    const std::optional<std::size_t> entry = FindButtonEntry(registry.Lines, key, dataFirst);
    if (!entry) Refuse(S("送信データが設定されていません"));
    TButtonSend send = ButtonSendOf(registry.Lines[*entry], registry.Signals,
                                    decltype(SessionEngine::SendText)::kCapacity);
    if (!send.Refusal.empty()) Refuse(S932(send.Refusal));
    if (send.Script.empty()) Refuse(S("送信データが設定されていません"));
    text = send.Text;
    scriptText = send.Script;
    isCode = send.IsCode;
  }
  ChoosePort();
  session_ = NewSession();
  if (isCode) {
    session_->Engine.CommandText.Set(text);
  } else {
    session_->Engine.SendText.Set(text);
  }
  RunSession(scriptText);
  return kExitDone;
}

int Runner::Learn() {
  // Everything that can be refused is refused before the unit is asked.
  int number = 0;
  std::string category, key, path;
  TRegistry registry;
  const bool registering = !o_.Register.empty();
  std::string maker, comment;
  if (registering) {
    key = ButtonKeyOf(o_.Register, &number, &category);
    maker = EntryTextFromUtf8(o_.Register[0], TEntryField::Maker).Text;
    const TEntryText checked = EntryTextFromUtf8(o_.Comment, TEntryField::Comment);
    if (!checked.Refusal.empty()) Refuse(S932(checked.Refusal));
    comment = checked.Text;
    if (comment.size() > kCommentLimit) Refuse(S("コメントは空白なしで40バイト迄です"));
    path = RegistryPath();
    LoadRegistry(path, registry, true);
    // Written back, the file would lose the lines the table had no room for.
    if (registry.Incomplete) Refuse(S("登録数オーバーしています"));
    const TRegistration probe =
        RegistrationLine(maker, category, number, comment, kData, std::to_string(SignalTable::kSlots - 1));
    if (!probe.Line) Refuse(S932(probe.Refusal));
  }
  const std::int16_t correction = o_.Correct ? CorrectionValue(*o_.Correct) : 0;

  ChoosePort();
  session_ = NewSession();
  session_->Engine.CommandText.Set(LearnCommand());
  Note(S("信号を学習させて下さい"));
  RunSession(script::kLearn);
  if (env_.InputIsTerminal && env_.In) {
    Note(S("学習を待っています。リモコンのボタンを押したら Enter を押して下さい"));
    std::string line;
    std::getline(*env_.In, line);
  } else if (o_.Wait > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(o_.Wait));
  }
  session_->Engine.CommandText.Set(ReceiveCommand());
  RunSession(script::kReceive);
  std::string signal = session_->Engine.ReceivedData.Str();

  if (correction != 0) {
    TCorrection corrected =
        CorrectSignalText(signal, correction, decltype(SessionEngine::ReceivedData)::kCapacity);
    if (!corrected.Ok()) Refuse(S932(corrected.Refusal));
    signal = corrected.Text;
  }

  std::optional<std::string> registered;
  if (registering) {
    try {
      // Others may have written the file while the unit learned: the one new
      // line goes into the file as it is now, read again under the lock that
      // every writer of the registry holds until its write is done.
      const RegistryLock lock(path);
      TRegistry current;
      LoadRegistry(path, current, true);
      if (current.Incomplete) Refuse(S("登録数オーバーしています"));
      const int slot = current.Signals.Store(signal);
      if (slot < 0) Refuse(S("登録数オーバーしています"));
      TRegistration entry = RegistrationLine(maker, category, number, comment, kData, std::to_string(slot));
      if (!entry.Line) Refuse(S932(entry.Refusal));
      auto at = std::upper_bound(current.Lines.begin(), current.Lines.end(), *entry.Line, RegistryLineLess);
      current.Lines.insert(at, *entry.Line);
      ReplaceFileContents(path, BuildRegistryFile(current.Lines, current.Signals));
      registered = *entry.Line;
    } catch (...) {
      // The unit's learned signal is not lost with the registration.
      *env_.Out << signal << "\n";
      throw;
    }
    Note(S("{} に登録しました", {path}));
  }

  if (o_.Json) {
    Print({{"signal", signal},
           {"correction", correction},
           {"registered", registered ? json(SjisToUtf8(*registered)) : json(nullptr)}});
  } else {
    *env_.Out << signal << "\n";
  }
  return kExitDone;
}

int Runner::Transfer() {
  const std::optional<std::string> memory = MemoryNumberText(o_.Memory);
  if (!memory) Refuse(S("転送先の番号を指定して下さい"));
  std::string signal;
  if (!o_.Signal.empty()) {
    if (!o_.Button.empty() || !IsSignalText(o_.Signal)) Refuse(S("{} は信号テキストではありません", {o_.Signal}));
    signal = o_.Signal;
  } else {
    if (o_.Button.empty()) Refuse(S("転送データがありません"));
    const std::string key = ButtonKeyOf(o_.Button);
    TRegistry registry;
    LoadRegistry(RegistryPath(), registry, false);
    // The DATA entry of the button, as a press with FirstSend "DATA" finds it.
    const std::optional<std::size_t> entry = FindButtonEntry(registry.Lines, key, true);
    if (!entry) Refuse(S("送信データが設定されていません"));
    const std::vector<std::string_view> words = SplitAtSpaces(registry.Lines[*entry]);
    if (words.size() < 6 || words[3] != kData) Refuse(S("転送データがありません"));
    signal = registry.Signals.Text(StrToInt(std::string(words[5])));
  }
  const std::string text = TransferText(*memory, signal);
  if (text.size() > decltype(SessionEngine::SendText)::kCapacity) Refuse(S("送信データが長すぎます"));
  ChoosePort();
  session_ = NewSession();
  session_->Engine.SendText.Set(text);
  Note(S("データを転送しています"));
  RunSession(script::kTransfer);
  return kExitDone;
}

int Runner::Set() {
  const std::string& value = o_.SetValue;
  TSetterResult result;
  const std::string& k = o_.SetKind;
  if (k == "date") {
    result = DateCommand(value);
  } else if (k == "time") {
    result = TimeCommand(value);
  } else if (k == "adjust") {
    result = ClockAdjustCommand(value);
  } else if (k == "password") {
    result = PasswordCommand(value, profile_.GetPrivateProfileString(kPasswordSection, kPasswordKey,
                                                                     kDefaultFallbackPassword));
  } else if (k == "answer") {
    result = AnswerTimeCommand(value);
  } else if (k == "wait") {
    result = SendWaitCommand(value);
  } else {
    result = RatioCommand(value);
  }
  if (!result.Command) Refuse(S932(result.Refusal));
  ChoosePort();
  session_ = NewSession();
  session_->Engine.CommandText.Set(*result.Command);
  RunSession(script::kParameter);
  // The fallbacks the window shows in its edit: say what went out instead.
  if (result.EditText && *result.EditText != value) Note(S("{} の代わりに {} を送信しました", {value, *result.EditText}));
  return kExitDone;
}

int Runner::Clock() {
  // Read once, so that the date and the time belong together.
  const TClockFields fields = PcClockFields(env_.Now());
  const TSetterResult date = DateCommand(fields.Date);
  const TSetterResult time = TimeCommand(fields.Time);
  if (!date.Command) Refuse(S932(date.Refusal));
  if (!time.Command) Refuse(S932(time.Refusal));
  ChoosePort();
  session_ = NewSession();
  session_->Engine.CommandText.Set(*date.Command);
  RunSession(script::kParameter);
  session_->Engine.CommandText.Set(*time.Command);
  RunSession(script::kParameter);
  if (o_.Json) {
    Print({{"date", fields.Date}, {"time", fields.Time}});
  } else {
    *env_.Out << fields.Date << " " << fields.Time << "\n";
  }
  return kExitDone;
}

int Runner::TimerGet() {
  ChoosePort();
  session_ = NewSession();
  std::vector<std::string> lines;
  session_->OnInfoReply = [&] { lines = ParseTimerLines(session_->Engine.InfoBuffer.CStr()); };
  session_->Engine.CommandText.Set(command::kInformation);
  RunSession(script::kInformation);
  // A reply that is not the unit's schedule leaves the file as it was: an
  // empty one would clear the unit when it is put back.
  CheckReply(true);
  std::string text;
  for (const std::string& line : lines) text += SjisToUtf8(line) + "\n";
  if (!o_.TimerFile.empty()) {
    ReplaceFileContents(o_.TimerFile, text);
  } else if (o_.Json) {
    json data = json::array();
    for (const std::string& line : lines) data.push_back(SjisToUtf8(line));
    Print({{"timer", data}});
  } else {
    for (const std::string& line : lines) *env_.Out << ForTerminal(SjisToUtf8(line)) << "\n";
  }
  return kExitDone;
}

int Runner::TimerPut() {
  const TTimerFile file = ReadTimerFile(ReadTextFile(o_.TimerFile));
  if (file.Refusal) {
    const std::string message = S932(std::string(file.Refusal->Message));
    if (file.Refusal->Line == 0) Refuse(message);
    Refuse(S("{}行目: {}", {std::to_string(file.Refusal->Line), message}));
  }
  const std::vector<std::string>& lines = file.Lines;
  ChoosePort();
  session_ = NewSession();
  if (lines.empty()) {
    // As the window's transfer of an empty list: only the clear mark.
    session_->Engine.CommandText.Set(command::kTimerClear);
    RunSession(script::kTimerClear);
    return kExitDone;
  }
  const std::optional<std::string> text =
      BuildTimerText(lines, decltype(SessionEngine::InfoBuffer)::kCapacity);
  if (!text) Refuse(S("登録できるのは６０個迄です"));
  session_->Engine.InfoBuffer.Set(*text);
  Note(S("タイマーデータを転送しています"));
  RunSession(script::kTimerText);
  return kExitDone;
}

int Runner::TimerClear() {
  ChoosePort();
  session_ = NewSession();
  session_->Engine.CommandText.Set(command::kTimerClear);
  RunSession(script::kTimerClear);
  return kExitDone;
}

}  // namespace

TCliEnvironment TCliEnvironment::Standard() {
  TCliEnvironment env;
  env.Out = &std::cout;
  env.Err = &std::cerr;
  env.In = &std::cin;
  env.InputIsTerminal = isatty(STDIN_FILENO) != 0;
  env.Now = [] { return std::chrono::system_clock::now(); };
  env.Ticks = CliSession::RealTicks;
  env.LockFolders = DefaultLockFolders();
  env.Devices = SerialDevices;
  return env;
}

namespace {

int RunCliCommand(const std::vector<std::string>& args, TCliEnvironment& env) {
  TOptions o;
  CLI::App app{"zecon-cli: drives the ZEKU-17 learning remote unit on a serial line", "zecon-cli"};
  app.set_version_flag("--version", std::string("zecon-cli ") + ZECON_VERSION_TEXT);
  app.require_subcommand(1);
  // The common options may stand before or after the subcommand.
  app.fallthrough();
  app.add_option("--port", o.Port, "COM1..COM5 (from [Ports] of ZeCon.ini) or a device path");
  app.add_option("--registry", o.Registry, "the registry file (default: the file named in ZeCon.ini)");
  app.add_option("--config", o.Config, "the settings file (default: $XDG_CONFIG_HOME/ZeCon.ini)");
  app.add_flag("-q,--quiet", o.Quiet, "no progress messages");
  app.add_flag("--json", o.Json, "data as JSON");

  auto* ports = app.add_subcommand("ports", "serial devices, whether each is free, and COM1..COM5");
  auto* info = app.add_subcommand("info", "the unit's seven settings and its timer schedule");
  auto* send = app.add_subcommand("send", "sends a registered button, or a code with --code");
  send->add_option("button", o.Button, "MAKER CATEGORY NUMBER")->expected(3);
  send->add_option("--code", o.Code, "a ROM code (12*) or RAM memory (12#)");
  send->add_option("--first", o.First, "which entry of a button goes first (default: FirstSend of ZeCon.ini)")
      ->check(CLI::IsMember({"code", "data"}));
  auto* learn = app.add_subcommand("learn", "learning, then reception; prints the signal text");
  learn->add_option("--register", o.Register, "MAKER CATEGORY NUMBER to register the signal to")->expected(3);
  learn->add_option("--comment", o.Comment, "the comment of the registered entry");
  learn->add_option("--correct", o.Correct, "corrects the output ratio by N");
  learn->add_option("--wait", o.Wait, "seconds to wait for the remote when not on a terminal")
      ->check(CLI::Range(0.0, 600.0));
  auto* transfer = app.add_subcommand("transfer", "a signal into a numbered memory of the unit");
  transfer->add_option("--memory", o.Memory, "the memory number")->required();
  transfer->add_option("--signal", o.Signal, "the signal text");
  transfer->add_option("button", o.Button, "MAKER CATEGORY NUMBER of a DATA entry")->expected(3);
  auto* set = app.add_subcommand("set", "sets one of the unit's settings");
  set->add_option("setting", o.SetKind, "date|time|adjust|password|answer|wait|ratio")
      ->required()
      ->check(CLI::IsMember({"date", "time", "adjust", "password", "answer", "wait", "ratio"}));
  set->add_option("value", o.SetValue, "the value, as the device page takes it")->required();
  auto* clock = app.add_subcommand("clock", "sets the unit's date and time");
  clock->add_flag("--from-pc", o.FromPc, "from the PC clock")->required();
  auto* timer = app.add_subcommand("timer", "the timer schedule as a text file of timer lines");
  timer->require_subcommand(1);
  auto* timerGet = timer->add_subcommand("get", "reads the schedule (to FILE or standard output)");
  timerGet->add_option("file", o.TimerFile, "FILE");
  auto* timerPut = timer->add_subcommand("put", "replaces the schedule by the lines of FILE");
  timerPut->add_option("file", o.TimerFile, "FILE")->required();
  timer->add_subcommand("clear", "empties the schedule");
  for (CLI::App* sub : {ports, info, send, learn, transfer, set, clock, timer, timerGet, timerPut})
    sub->fallthrough();

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  std::ostringstream out, err;
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 says only that a subcommand is required when the word is unknown.
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && !app.remaining().empty() &&
        app.get_subcommands().empty()) {
      const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
      *env.Err << "zecon-cli: " << Say(lang, "{} というサブコマンドはありません (--help)", {app.remaining().front()})
               << "\n";
      return kExitRefused;
    }
    const int status = app.exit(e, out, err);
    *env.Out << out.str();
    *env.Err << err.str();
    return status == 0 ? kExitDone : kExitRefused;
  }

  Runner runner(o, env);
  runner.RemoveSaveLeftoversOfItsFile(learn->parsed() && !o.Register.empty(), timerGet->parsed());
  if (*ports) return runner.Guard([&] { return runner.Ports(); });
  if (*info) return runner.Guard([&] { return runner.Info(); });
  if (*send) return runner.Guard([&] { return runner.Send(); });
  if (*learn) return runner.Guard([&] { return runner.Learn(); });
  if (*transfer) return runner.Guard([&] { return runner.Transfer(); });
  if (*set) return runner.Guard([&] { return runner.Set(); });
  if (*clock) return runner.Guard([&] { return runner.Clock(); });
  if (*timerGet) return runner.Guard([&] { return runner.TimerGet(); });
  if (*timerPut) return runner.Guard([&] { return runner.TimerPut(); });
  return runner.Guard([&] { return runner.TimerClear(); });
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TCliEnvironment& env) {
  // Whatever a command did not expect still ends in a message and a status
  // of its own, not in an abort.
  auto fail = [&env](std::string_view what) {
    const Language lang = env.Lang ? *env.Lang : LanguageFromEnvironment();
    if (env.Err) *env.Err << "zecon-cli: " << Say(lang, "予期しないエラーです: {}", {what}) << "\n";
    return kExitUnexpected;
  };
  try {
    return RunCliCommand(args, env);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& e) {
    return fail(ForTerminal(e.what()));
  } catch (...) {
    return fail("?");
  }
}

}  // namespace zecon::cli
