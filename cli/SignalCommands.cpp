// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli send, learn and transfer: signals and codes sent, learned and copied.
#include "Runner.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/learning/LearningTexts.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/link/Commands.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/RegistryGuard.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"
#include "actions/EntryList.h"
#include "actions/Learn.h"
#include "actions/Press.h"
#include "actions/Transfer.h"
#include "core/remote/ButtonEntry.h"
#include "core/remote/PanelCaptions.h"
#include "core/settings/ProfileFile.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerLine.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

Runner::TPressOf Runner::PressOf(const std::string& key, bool dataFirst) const {
  TRegistry registry;
  LoadRegistry(RegistryPath(), registry, false, key);
  TPress press = PressEntry(registry.Lines, registry.Signals, key, dataFirst);
  if (press.Refusal) RefuseSaying(Japanese(*press.Refusal));
  return {std::move(press.Request), press.IsCode, registry.Lines[press.Entry]};
}

int Runner::Send() {
  const bool byCode = !o_.Code.empty();
  if (byCode == !o_.Button.empty()) Refuse(S("MAKER CATEGORY NUMBER か --code CODE を指定して下さい"));
  TSessionRequest request;
  json sent;
  if (byCode) {
    if (!CodeKeyOfCode(o_.Code)) Refuse(S("コードは2桁の数字と * または # です (例 12*)"));
    request = CodeSend(o_.Code);
    sent = {{"code", o_.Code}};
  } else {
    // MAKER CATEGORY NUMBER, or a caption of the panel in place of the number:
    // a word of digits is a number, except after TV or VTR, which take captions.
    const std::string& group = o_.Button[1];
    const std::string& word = o_.Button[2];
    const bool byGroup = group == "TV" || group == "VTR";
    const bool byNumber =
        !byGroup && !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    std::vector<std::string> button = o_.Button;
    if (!byNumber) {
      // The maker and the category checked as for any button of the group.
      ButtonKeyOf({button[0], byGroup ? group + "2" : group, "1"}, false);
      std::array<std::string, kUserButtons> userCaptions;
      if (group == "USER") {
        TRegistry users;
        LoadRegistry(RegistryPath(), users, false);
        userCaptions =
            UserCaptionsOf(users.Lines, SpacesToUnderscores(EntryTextFromUtf8(button[0], TEntryField::Maker).Text));
      }
      const std::optional<std::string> caption = SjisExact(word);
      const std::vector<TPanelButton> found =
          caption ? ButtonsCaptioned(group, *caption, userCaptions) : std::vector<TPanelButton>{};
      if (found.empty()) Refuse(S("{} に {} というボタンはありません (zecon-cli list)", {group, word}));
      if (found.size() > 1) Refuse(S("{} の {} というボタンは複数あります。番号で指定して下さい", {group, word}));
      button[1] = found[0].Category;
      button[2] = std::to_string(found[0].Number);
    }
    int number = 0;
    std::string category;
    const std::string key = ButtonKeyOf(button, false, &number, &category);
    const bool dataFirst = o_.First.empty() ? Settings().DataFirst() : o_.First == "data";
    TPressOf press = PressOf(key, dataFirst);
    request = std::move(press.Request);
    sent = {{"button", {{"maker", button[0]}, {"category", category}, {"number", number}}},
            {"kind", std::string(press.IsCode ? kCode : kData)},
            {"entry", SjisToUtf8(press.Line)}};
  }
  ChoosePort();
  session_ = NewSession();
  // Each press an exchange of its own, as each click of the window's button.
  for (int press = 0; press < o_.Count; ++press) RunSession(request);
  if (o_.Json) {
    sent["presses"] = o_.Count;
    sent["status"] = kExitDone;
    Print(sent);
  }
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
    key = ButtonKeyOf(o_.Register, true, &number, &category);
    maker = EntryTextFromUtf8(o_.Register[0], TEntryField::Maker).Text;
    const TEntryText checked = EntryTextFromUtf8(o_.Comment, TEntryField::Comment);
    if (!checked.Refusal.empty()) Refuse(S932(checked.Refusal));
    comment = checked.Text;
    path = RegistryPath();
    LoadRegistry(path, registry, true);
    // Written back, a file the table had no room for would lose lines; a
    // full table takes no new signal. Either way it is full, as the window
    // would say when the registration is made.
    if (registry.Incomplete) Refuse(S932(TableFullMessage()));
    const TRegistration probe = CheckSignalEntry(registry.Signals, {maker, category, number, comment, false, {}});
    if (!probe.Line) Refuse(S932(probe.Refusal));
  }
  const std::int16_t correction = o_.Correct ? CorrectionValue(*o_.Correct) : 0;

  ChoosePort();
  session_ = NewSession();
  Note(S(Japanese(TMessage::TeachSignal)));
  RunSession(LearnRequest());
  if (env_.InputIsTerminal && env_.In) {
    Note(S("学習を待っています。リモコンのボタンを押したら Enter を押して下さい"));
    std::string line;
    std::getline(*env_.In, line);
  } else if (o_.Wait > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(o_.Wait));
  }
  RunSession(ReceiveRequest());
  std::string signal = session_->ReceivedSignal();

  if (correction != 0) {
    TCorrection corrected =
        CorrectSignalText(signal, correction, SessionEngine::kSignalCapacity);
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
      if (current.Incomplete) Refuse(S932(TableFullMessage()));
      const TRegistration entry =
          RegisterEntry(current.Signals, {maker, category, number, comment, false, signal});
      if (!entry.Line) Refuse(S932(entry.Refusal));
      InsertEntryLine(current.Lines, *entry.Line);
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
           {"registered", registered ? json(SjisToUtf8(*registered)) : json(nullptr)},
           {"status", kExitDone}});
  } else {
    *env_.Out << signal << "\n";
  }
  return kExitDone;
}

int Runner::Transfer() {
  // The number first: it is refused before any registry is read.
  if (!MemoryNumberText(o_.Memory)) Refuse(S(Japanese(TMessage::NoTransferMemory)));
  std::string signal;
  if (!o_.Signal.empty()) {
    if (!o_.Button.empty() || !IsSignalText(o_.Signal)) Refuse(S("{} は信号テキストではありません", {o_.Signal}));
    signal = o_.Signal;
  } else {
    if (o_.Button.empty()) Refuse(S(Japanese(TMessage::NoTransferData)));
    const std::string key = ButtonKeyOf(o_.Button, true);
    TRegistry registry;
    LoadRegistry(RegistryPath(), registry, false, key);
    TEntrySignal found = EntrySignalOf(registry.Lines, registry.Signals, key);
    if (found.Refusal) Refuse(S(Japanese(*found.Refusal)));
    signal = std::move(found.Signal);
  }
  const TTransfer transfer = TransferSignal(o_.Memory, signal);
  if (transfer.Refusal) Refuse(S(Japanese(*transfer.Refusal)));
  ChoosePort();
  session_ = NewSession();
  Note(S(Japanese(TMessage::Transferring)));
  RunSession(transfer.Request);
  if (o_.Json) Print({{"memory", std::stoi(transfer.Memory)}, {"signal", signal}, {"status", kExitDone}});
  return kExitDone;
}

}  // namespace zecon::cli
