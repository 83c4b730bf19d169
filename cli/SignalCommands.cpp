// SPDX-License-Identifier: GPL-3.0-or-later
// zecon-cli send, learn and transfer: signals and codes sent, learned and copied.
#include "SignalCommands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CliContext.h"
#include "actions/EntryList.h"
#include "actions/Learn.h"
#include "actions/Press.h"
#include "actions/Transfer.h"
#include "core/learning/LearningTexts.h"
#include "core/learning/Registration.h"
#include "core/learning/SignalText.h"
#include "core/link/Commands.h"
#include "core/registry/SignalRegistry.h"
#include "core/remote/ButtonEntry.h"
#include "core/remote/PanelCaptions.h"
#include "core/text/ByteText.h"
#include "core/text/Cp932.h"
#include "core/timer/TimerLine.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

namespace {

// MAKER CATEGORY NUMBER, checked, as the registry holds them (CP932): a
// button the panel has, or also the save-only number when `saveOnly`.
std::string ButtonKeyOf(const TCliContext& c, const std::vector<std::string>& button, bool saveOnly,
                        int* number = nullptr, std::string* category = nullptr) {
  // The maker the registry would hold: a name CP932 cannot hold exactly, or
  // one with a control byte, names no entry and may not make one.
  const TEntryText checked = EntryTextFromUtf8(button.at(0), TEntryField::Maker);
  if (!checked.Refusal.empty()) c.Refuse(c.S932(checked.Refusal));
  const std::string& maker = checked.Text;
  if (maker.empty()) c.Refuse(c.S(Japanese(TMessage::NoMaker)));
  if (maker.size() > kEntryMakerLimit) c.Refuse(c.S(Japanese(TMessage::MakerTooLong)));
  const std::string& cat = button.at(1);
  const std::optional<TCategory> panel = CategoryNamed(cat);
  if (!panel) c.Refuse(c.S("カテゴリーは TV1, TV2, VTR1, VTR2, USER のいずれかです"));
  int n = 0;
  const std::string& digits = button.at(2);
  if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char ch) {
        return ch >= '0' && ch <= '9';
      }) || (n = std::stoi(digits)) < 1)
    c.Refuse(c.S("ボタン番号は 1～99 の整数です"));
  // A button the panel does not have is one no press can ever send.
  const bool allowed = saveOnly ? IsRegistrableButton(cat, n) : PanelHasButton(cat, n);
  if (!allowed) c.Refuse(c.S("{} のボタンは 1～{} です", {cat, std::to_string(panel->Buttons)}));
  if (number) *number = n;
  if (category) *category = cat;
  return ButtonKey(SpacesToUnderscores(maker), cat, n);
}

}  // namespace

int Send(TCliContext& c, const TSendOptions& o) {
  const bool byCode = !o.Code.empty();
  if (byCode == !o.Button.empty()) c.Refuse(c.S("MAKER CATEGORY NUMBER か --code CODE を指定して下さい"));
  TSessionRequest request;
  json sent;
  if (byCode) {
    if (!CodeKeyOfCode(o.Code)) c.Refuse(c.S("コードは2桁の数字と * または # です (例 12*)"));
    request = CodeSend(o.Code);
    sent = {{"code", o.Code}};
  } else {
    // MAKER CATEGORY NUMBER, or a caption of the panel in place of the number:
    // a word of digits is a number, except after TV or VTR, which take captions.
    const std::string& group = o.Button[1];
    const std::string& word = o.Button[2];
    const bool byGroup = group == "TV" || group == "VTR";
    const bool byNumber =
        !byGroup && !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    std::vector<std::string> button = o.Button;
    if (!byNumber) {
      // The maker and the category checked as for any button of the group.
      ButtonKeyOf(c, {button[0], byGroup ? group + "2" : group, "1"}, false);
      std::array<std::string, kUserButtons> userCaptions;
      if (group == "USER") {
        TCliContext::TRegistry users;
        c.LoadRegistry(c.RegistryPath(), users, false);
        userCaptions =
            UserCaptionsOf(users.Lines, SpacesToUnderscores(EntryTextFromUtf8(button[0], TEntryField::Maker).Text));
      }
      // A registration stores a comment's spaces as "_": the caption typed
      // as it was given to "learn --comment" finds the button too.
      std::optional<std::string> caption = SjisExact(word);
      if (caption && group == "USER") caption = SpacesToUnderscores(*caption);
      const std::vector<TPanelButton> found =
          caption ? ButtonsCaptioned(group, *caption, userCaptions) : std::vector<TPanelButton>{};
      if (found.empty()) c.Refuse(c.S("{} に {} というボタンはありません (zecon-cli list)", {group, word}));
      if (found.size() > 1) c.Refuse(c.S("{} の {} というボタンは複数あります。番号で指定して下さい", {group, word}));
      button[1] = found[0].Category;
      button[2] = std::to_string(found[0].Number);
    }
    int number = 0;
    std::string category;
    const std::string key = ButtonKeyOf(c, button, false, &number, &category);
    const bool dataFirst = o.First.empty() ? c.Settings().DataFirst() : o.First == "data";
    TCliContext::TPressOf press = c.PressOf(key, dataFirst);
    request = std::move(press.Request);
    sent = {{"button", {{"maker", button[0]}, {"category", category}, {"number", number}}},
            {"kind", std::string(press.IsCode ? kCode : kData)},
            {"entry", EntryJson(press.Line, press.Signal)}};
  }
  c.ChoosePort();
  c.OpenSession();
  // Each press an exchange of its own, as each click of the window's button.
  for (int press = 0; press < o.Count; ++press) c.RunSession(request);
  if (c.AsJson()) {
    sent["presses"] = o.Count;
    sent["status"] = kExitDone;
    c.Print(sent);
  }
  return kExitDone;
}

int Learn(TCliContext& c, const TLearnOptions& o) {
  // Everything that can be refused is refused before the unit is asked.
  int number = 0;
  std::string category, key, path;
  const bool registering = !o.Register.empty();
  std::string maker, comment;
  if (registering) {
    key = ButtonKeyOf(c, o.Register, true, &number, &category);
    maker = EntryTextFromUtf8(o.Register[0], TEntryField::Maker).Text;
    const TEntryText checked = EntryTextFromUtf8(o.Comment, TEntryField::Comment);
    if (!checked.Refusal.empty()) c.Refuse(c.S932(checked.Refusal));
    comment = checked.Text;
    path = c.RegistryPath();
    c.CheckNewEntry(path, {maker, category, number, comment, false, {}});
  }
  const std::int16_t correction = o.Correct ? CorrectionValue(*o.Correct) : 0;

  c.ChoosePort();
  c.OpenSession();
  c.Note(c.S(Japanese(TMessage::TeachSignal)));
  c.RunSession(LearnRequest());
  if (c.Env().InputIsTerminal && c.Env().In) {
    c.Note(c.S("学習を待っています。リモコンのボタンを押したら Enter を押して下さい"));
    std::string line;
    std::getline(*c.Env().In, line);
  } else if (o.Wait > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(o.Wait));
  }
  c.RunSession(ReceiveRequest());
  std::string signal = c.Session().ReceivedSignal();

  if (correction != 0) {
    TCorrection corrected =
        CorrectSignalText(signal, correction, SessionEngine::kSignalCapacity);
    if (!corrected.Ok()) c.Refuse(c.S932(corrected.Refusal));
    signal = corrected.Text;
  }

  std::optional<std::string> registered;
  if (registering) {
    try {
      registered = c.RegisterNewEntry(path, {maker, category, number, comment, false, signal});
    } catch (...) {
      // The unit's learned signal is not lost with the registration.
      c.Out() << signal << "\n";
      throw;
    }
    c.Note(c.S("{} に登録しました", {path}));
    // The file's words are split at spaces: the maker and the comment are
    // stored with "_" for each, said whatever --quiet says (a later "send"
    // or "list" shows the stored one).
    if (const std::string stored = SpacesToUnderscores(maker); stored != maker)
      c.Warn(c.S("メーカー名 {} は {} として登録しました (空白は _ になります)", {SjisToUtf8(maker), SjisToUtf8(stored)}));
    if (const std::string stored = SpacesToUnderscores(comment); stored != comment)
      c.Warn(c.S("コメント {} は {} として登録しました (空白は _ になります)", {SjisToUtf8(comment), SjisToUtf8(stored)}));
  }

  if (c.AsJson()) {
    c.Print({{"signal", signal},
           {"correction", correction},
           {"registered", registered ? EntryJson(*registered, signal) : json(nullptr)},
           {"status", kExitDone}});
  } else {
    c.Out() << signal << "\n";
  }
  return kExitDone;
}

int Transfer(TCliContext& c, const TTransferOptions& o) {
  // The number first: it is refused before any registry is read.
  if (!MemoryNumberText(o.Memory)) c.Refuse(c.S(Japanese(TMessage::NoTransferMemory)));
  std::string signal;
  if (!o.Signal.empty()) {
    if (!o.Button.empty() || !IsSignalText(o.Signal)) c.Refuse(c.S("{} は信号テキストではありません", {o.Signal}));
    signal = o.Signal;
  } else {
    if (o.Button.empty()) c.Refuse(c.S(Japanese(TMessage::NoTransferData)));
    const std::string key = ButtonKeyOf(c, o.Button, true);
    TCliContext::TRegistry registry;
    c.LoadRegistry(c.RegistryPath(), registry, false, key);
    TEntrySignal found = EntrySignalOf(registry.Lines, registry.Signals, key);
    if (found.Refusal) c.Refuse(c.S(Japanese(*found.Refusal)));
    signal = std::move(found.Signal);
  }
  const TTransfer transfer = TransferSignal(o.Memory, signal);
  if (transfer.Refusal) c.Refuse(c.S(Japanese(*transfer.Refusal)));
  c.ChoosePort();
  c.OpenSession();
  c.Note(c.S(Japanese(TMessage::Transferring)));
  c.RunSession(transfer.Request);
  if (c.AsJson()) c.Print({{"memory", std::stoi(transfer.Memory)}, {"signal", signal}, {"status", kExitDone}});
  return kExitDone;
}

}  // namespace zecon::cli
