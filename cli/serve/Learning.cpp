// SPDX-License-Identifier: GPL-3.0-or-later
// The service's learning (a command of Home Assistant's): the steps of
// zecon-cli learn --register, each of them an exchange the service runs
// between the presses of its queue, with its own wait for the remote in
// between rather than zecon-cli's Enter or --wait. The same actions make the
// exchanges and the entry, and the same lock guards the registry's write.
#include "CliContext.h"
#include "actions/Learn.h"
#include "core/registry/SignalRegistry.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::cli {

namespace {

constexpr const char* kRegisteredText = "{} {} {} に信号を登録しました";

}  // namespace

TCliContext::TOutcome TCliContext::CheckLearning(const std::string& maker, const std::string& category, int number,
                                                 const std::string& comment, TLearningEntry& entry) const {
  std::optional<TOutcome> failed = FailureOf([&] {
    const TEntryText makerText = EntryTextFromUtf8(maker, TEntryField::Maker);
    if (!makerText.Refusal.empty()) RefuseSayingCp932(makerText.Refusal);
    if (makerText.Text.empty()) RefuseSaying(Japanese(TMessage::NoMaker));
    if (makerText.Text.size() > kEntryMakerLimit) RefuseSaying(Japanese(TMessage::MakerTooLong));
    const TEntryText commentText = EntryTextFromUtf8(comment, TEntryField::Comment);
    if (!commentText.Refusal.empty()) RefuseSayingCp932(commentText.Refusal);
    CheckNewEntry(RegistryPath(), {makerText.Text, category, number, commentText.Text, false, {}});
    entry = {makerText.Text, category, commentText.Text, number};
  });
  return failed ? *failed : TOutcome{kExitDone, {}, {}};
}

TCliContext::TOutcome TCliContext::StartLearning() {
  std::optional<TOutcome> failed = FailureOf([&] {
    session_ = NewSession();
    RunSession(LearnRequest());
  });
  session_.reset();
  const std::string teach = Japanese(TMessage::TeachSignal);
  return failed ? *failed : TOutcome{kExitDone, S(teach), teach};
}

TCliContext::TOutcome TCliContext::FinishLearning(const TLearningEntry& entry) {
  std::optional<TOutcome> failed = FailureOf([&] {
    session_ = NewSession();
    RunSession(ReceiveRequest());
    const std::string signal = session_->ReceivedSignal();
    // Others may have written the file while the unit learned: registered
    // in the file as it is by then.
    RegisterNewEntry(RegistryPath(), {entry.Maker, entry.Category, entry.Number, entry.Comment, false, signal});
  });
  session_.reset();
  if (failed) return *failed;
  const std::string maker = SjisToUtf8(entry.Maker), number = std::to_string(entry.Number);
  return {kExitDone, S(kRegisteredText, {maker, entry.Category, number}),
          Say(Language::Japanese, kRegisteredText, {maker, entry.Category, number})};
}

}  // namespace zecon::cli
