// SPDX-License-Identifier: GPL-3.0-or-later
// The service's learning (a command of Home Assistant's): the steps of
// zecon-cli learn --register, each of them an exchange the service runs
// between the presses of its queue, with its own wait for the remote in
// between rather than zecon-cli's Enter or --wait. The same actions make the
// exchanges and the entry, and the same lock guards the registry's write.
#include "CliContext.h"
#include "actions/Learn.h"
#include "core/files/SafeFile.h"
#include "core/learning/Registration.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/RegistryGuard.h"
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
    TRegistry registry;
    LoadRegistry(RegistryPath(), registry, true);
    // Written back, a file the table had no room for would lose lines.
    if (registry.Incomplete) RefuseSayingCp932(TableFullMessage());
    const TRegistration probe =
        CheckSignalEntry(registry.Signals, {makerText.Text, category, number, commentText.Text, false, {}});
    if (!probe.Line) RefuseSayingCp932(probe.Refusal);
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
    // Others may have written the file while the unit learned: the new line
    // goes into the file as it is now, read again under the lock.
    const std::string path = RegistryPath();
    const RegistryLock lock(path);
    TRegistry current;
    LoadRegistry(path, current, true);
    if (current.Incomplete) RefuseSayingCp932(TableFullMessage());
    const TRegistration made =
        RegisterEntry(current.Signals, {entry.Maker, entry.Category, entry.Number, entry.Comment, false, signal});
    if (!made.Line) RefuseSayingCp932(made.Refusal);
    InsertEntryLine(current.Lines, *made.Line);
    ReplaceFileContents(path, BuildRegistryFile(current.Lines, current.Signals));
  });
  session_.reset();
  if (failed) return *failed;
  const std::string maker = SjisToUtf8(entry.Maker), number = std::to_string(entry.Number);
  return {kExitDone, S(kRegisteredText, {maker, entry.Category, number}),
          Say(Language::Japanese, kRegisteredText, {maker, entry.Category, number})};
}

}  // namespace zecon::cli
