// SPDX-License-Identifier: GPL-3.0-or-later
#include "serve/ServeLoop.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "CliContext.h"
#include "CliSession.h"
#include "HomeAssistant.h"
#include "TerminalText.h"
#include "actions/EntryList.h"
#include "core/registry/SignalRegistry.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::cli::serve {

namespace {

timespec Milliseconds(int ms) { return {ms / 1000, (ms % 1000) * 1000000L}; }

// A press waiting in the queue for a button a save has removed since.
constexpr const char* kRemovedText = "そのボタンは登録ファイルから削除されました";
// A press still waiting when the service stops.
constexpr const char* kNotSentText = "サービスの終了で送信しませんでした";
// The presses refused for a full queue since the last line that told one.
constexpr const char* kMoreRefusedText = "要求が多すぎます。さらに {} 件の押下を受け付けませんでした";
// A learning on the log: its button.
constexpr const char* kLearningLabel = "{} {} {} の学習";
// A registry that reads but holds no button (emptied, or another file's
// bytes) where the last one had some: taken for a mishap, not a wish to
// remove every entity of Home Assistant.
constexpr const char* kNoButtonsText = "{} にボタンがありません。前に読んだボタンのままにします";

TPressOutcome OutcomeOf(const TCliContext::TOutcome& outcome) {
  TPressOutcome ended{outcome.Status == kExitDone, outcome.Window, outcome.Logged, std::nullopt};
  if (outcome.Status == kExitDone) ended.UnitAnswered = true;
  if (outcome.Status == kExitNoAnswer || outcome.Status == kExitPortFailed) ended.UnitAnswered = false;
  return ended;
}

}  // namespace

std::vector<TButton> ButtonsOf(const std::vector<std::string>& lines, bool dataFirst,
                               std::vector<std::string>* skipped) {
  // The captions of the panel, by key, beside the names Home Assistant gives.
  std::map<std::string, std::string, std::less<>> captions;
  for (const TListedEntry& listed : ListEntries(lines))
    if (listed.Pressable) captions.try_emplace(std::string(listed.Words.Key()), listed.Caption);
  std::vector<TButton> buttons;
  for (const ha::TButtonEntity& entity : ha::ButtonEntities(lines, dataFirst)) {
    if (!IsCp932(entity.Maker)) {
      if (skipped) skipped->push_back(entity.ObjectId());
      continue;
    }
    TButton b;
    b.Maker = SjisToUtf8(entity.Maker);
    b.Category = entity.Category;
    b.Number = entity.Number;
    if (const auto found = captions.find(ButtonKey(entity.Maker, entity.Category, entity.Number));
        found != captions.end())
      b.Caption = SjisToUtf8(found->second);
    b.KeyName = entity.Category + "_" + std::to_string(entity.Number);
    b.Name = entity.Name;
    b.RegistryMaker = entity.Maker;
    buttons.push_back(std::move(b));
  }
  return buttons;
}

HeldStopSignals::HeldStopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, &before_);
  during_ = before_;
  sigdelset(&during_, SIGINT);
  sigdelset(&during_, SIGTERM);
}

HeldStopSignals::~HeldStopSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

ServeLoop::ServeLoop(TCliContext& context, bool dataFirst)
    : r_(context), dataFirst_(dataFirst), logLanguage_(context.Lang()) {}

ServeLoop::~ServeLoop() {
  if (inotify_ >= 0) close(inotify_);
}

std::vector<TButton> ServeLoop::ButtonsNoted(const std::vector<std::string>& lines) {
  std::vector<std::string> skipped;
  std::vector<TButton> buttons = ButtonsOf(lines, dataFirst_, &skipped);
  for (const std::string& id : skipped)
    Log(Say(logLanguage_, "メーカー名が CP932 の文字ではないボタンは Home Assistant に出しません: {}", {id}));
  return buttons;
}

void ServeLoop::Follow(const std::string& path, const std::vector<std::string>& lines) {
  registryPath_ = path;
  buttons_ = ButtonsNoted(lines);
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0) WatchRegistry();
}

void ServeLoop::WatchRegistry() {
  for (const auto& [wd, names] : watches_) inotify_rm_watch(inotify_, wd);
  watches_.clear();
  constexpr uint32_t kReplaced = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
  std::string path = registryPath_;
  // As the kernel follows links: at most 40 on the way.
  for (int hop = 0; hop <= 40; ++hop) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int wd = inotify_add_watch(inotify_, folder.c_str(), kReplaced);
    if (wd >= 0) watches_[wd].push_back(name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) break;
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : folder + "/" + target;
  }
  // The file itself, wherever it is: written through a name of its own.
  if (const int wd = inotify_add_watch(inotify_, registryPath_.c_str(), IN_CLOSE_WRITE); wd >= 0)
    watches_.try_emplace(wd);
}

bool ServeLoop::QueuePress(const TButton& button, TDone done) {
  if (queue_.size() >= kQueueLimit) return RefuseFull();
  queue_.push_back({button, std::move(done), std::nullopt, nullptr});
  return true;
}

bool ServeLoop::QueueClock(TDone done) {
  if (queue_.size() >= kQueueLimit) return RefuseFull();
  queue_.push_back({std::nullopt, std::move(done), std::nullopt, nullptr});
  return true;
}

bool ServeLoop::QueueLearning(const TLearning& learning, TDone step, TDone done) {
  if (queue_.size() >= kQueueLimit) return RefuseFull();
  queue_.push_back({std::nullopt, std::move(done), learning, std::move(step)});
  return true;
}

bool ServeLoop::RefuseFull() {
  const auto now = std::chrono::steady_clock::now();
  if (refusalsUntold_ == 0 && now >= nextRefusalLine_) {
    Log(Say(logLanguage_, Japanese(TMessage::QueueFull)));
    nextRefusalLine_ = now + kRefusalLineGap;
  } else {
    ++refusalsUntold_;
  }
  return false;
}

void ServeLoop::TellRefusals(bool now) {
  if (refusalsUntold_ == 0) return;
  const auto at = std::chrono::steady_clock::now();
  if (!now && at < nextRefusalLine_) return;
  Log(Say(logLanguage_, kMoreRefusedText, {std::to_string(std::exchange(refusalsUntold_, 0))}));
  nextRefusalLine_ = at + kRefusalLineGap;
}

void ServeLoop::Log(const std::string& line) { r_.Note(line); }

void ServeLoop::Run() {
  while (!gInterrupted && !stopStatus_) {
    if (std::exchange(registryChanged_, false)) Refresh();
    if (!queue_.empty()) {
      RunFront();
      continue;
    }
    PollOnce(-1);
  }
  TellRefusals(true);
  // Presses taken but never begun: each told, none sent.
  if (!queue_.empty())
    Log(Say(logLanguage_, "{} 件の押下を送信せずに終了します", {std::to_string(queue_.size())}));
  for (; !queue_.empty(); queue_.pop_front()) {
    const TQueued& press = queue_.front();
    const TPressOutcome ended{false, kNotSentText, Say(logLanguage_, kNotSentText), std::nullopt};
    Log(ForTerminal(Label(press)) + ": " + ended.Logged);
    if (press.Done) press.Done(ended);
  }
}

std::string ServeLoop::Label(const TQueued& press) const {
  if (press.Learning)
    return Say(logLanguage_, kLearningLabel,
               {press.Learning->Maker, press.Learning->Category, std::to_string(press.Learning->Number)});
  return press.Button ? press.Button->Name : Say(logLanguage_, Japanese(TMessage::SetClockFromPc));
}

std::function<void()> ServeLoop::Ticks() {
  auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  return [this, next] {
    using namespace std::chrono;
    *next = std::max(*next + milliseconds(100), steady_clock::now());
    for (auto now = steady_clock::now(); now < *next && !gInterrupted; now = steady_clock::now())
      PollOnce(static_cast<int>(duration_cast<milliseconds>(*next - now).count()) + 1);
  };
}

void ServeLoop::PollOnce(int ms) {
  fds_.clear();
  for (TListener* listener : listeners_) {
    listener->AddPollFds(fds_);
    const int deadline = listener->NextDeadlineMs();
    if (deadline >= 0 && (ms < 0 || deadline < ms)) ms = deadline;
  }
  if (refusalsUntold_ > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRefusalLine_ -
                                                                            std::chrono::steady_clock::now());
    const int until = static_cast<int>(std::max<long long>(left.count() + 1, 0));
    if (ms < 0 || until < ms) ms = until;
  }
  // A negative descriptor (no registry followed) is passed over by ppoll.
  fds_.push_back({inotify_, POLLIN, 0});
  const timespec timeout = Milliseconds(std::max(ms, 0));
  if (ppoll(fds_.data(), fds_.size(), ms < 0 ? nullptr : &timeout, held_.WhileWaiting()) < 0) {
    // A stop (EINTR): every revents is 0 and the listeners' time-outs still run.
    for (pollfd& fd : fds_) fd.revents = 0;
  }
  // Read now, even during an exchange, or every wait would end at once.
  if (fds_.back().revents & POLLIN) ReadRegistryEvents();
  for (TListener* listener : listeners_) listener->Serve(fds_);
  TellRefusals(false);
}

void ServeLoop::ReadRegistryEvents() {
  alignas(inotify_event) char buffer[4096];
  bool moved = false;
  for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      // Events lost while the service did not read them may have named it.
      if (event->mask & IN_Q_OVERFLOW) {
        moved = true;
        continue;
      }
      if (event->mask & IN_IGNORED) continue;
      const auto watch = watches_.find(event->wd);
      if (watch == watches_.end()) continue;
      const std::vector<std::string>& names = watch->second;
      if (names.empty() || (event->len > 0 && std::find(names.begin(), names.end(), event->name) != names.end()))
        moved = true;
    }
  }
  if (!moved) return;
  registryChanged_ = true;
  // A link made, removed or pointed elsewhere: the way is another now.
  WatchRegistry();
}

void ServeLoop::Refresh() {
  TCliContext::TOutcome why;
  const std::optional<std::vector<std::string>> lines = r_.ReadRegistryAgain(why);
  if (!lines) {
    // The last good buttons stay; the listeners say why.
    Log(why.Logged);
    for (TListener* listener : listeners_) listener->RegistryUnread(OutcomeOf(why));
    return;
  }
  std::vector<TButton> buttons = ButtonsNoted(*lines);
  if (buttons.empty() && !buttons_.empty()) {
    const std::string path = ForTerminal(registryPath_);
    const TPressOutcome why{false, Say(Language::Japanese, kNoButtonsText, {path}),
                            Say(logLanguage_, kNoButtonsText, {path}), std::nullopt};
    Log(why.Logged);
    for (TListener* listener : listeners_) listener->RegistryUnread(why);
    return;
  }
  buttons_ = std::move(buttons);
  for (TListener* listener : listeners_) listener->RegistryChanged();
}

bool ServeLoop::StillRegistered(const TButton& button) const {
  return std::any_of(buttons_.begin(), buttons_.end(), [&](const TButton& b) {
    return b.RegistryMaker == button.RegistryMaker && b.Category == button.Category && b.Number == button.Number;
  });
}

void ServeLoop::RunFront() {
  // A save just before this press: the buttons as the file has them now.
  if (inotify_ >= 0) ReadRegistryEvents();
  if (std::exchange(registryChanged_, false)) Refresh();
  TQueued press = std::move(queue_.front());
  queue_.pop_front();
  if (press.Learning) {
    End(press, RunLearning(press));
    return;
  }
  TCliContext::TOutcome outcome;
  // A press whose button was removed while it waited is refused; it is no
  // other button, and never the clock.
  const bool removed = press.Button && !StillRegistered(*press.Button);
  if (removed) outcome = {kExitRefused, Say(logLanguage_, kRemovedText), kRemovedText};
  for (int attempt = 0; !removed; ++attempt) {
    outcome = press.Button ? r_.PressButton(ButtonKey(press.Button->RegistryMaker, press.Button->Category,
                                                      press.Button->Number),
                                            dataFirst_)
                           : r_.SetClockFromPc();
    if (outcome.Status != kExitPortFailed || attempt >= kPortRetries || gInterrupted) break;
    // Held by the window or another zecon-cli for a moment: a second later.
    Wait(1);
  }
  const TPressOutcome ended = OutcomeOf(outcome);
  End(press, ended);
  // The port still held after every try: the presses that waited behind
  // this one would each wait as long for the same answer. They are told
  // now; a press made later tries the port again.
  if (outcome.Status == kExitPortFailed && !gInterrupted) {
    // A removed button is still told as removed.
    if (inotify_ >= 0) ReadRegistryEvents();
    if (std::exchange(registryChanged_, false)) Refresh();
    std::deque<TQueued> behind = std::exchange(queue_, {});
    for (TQueued& waiting : behind)
      End(waiting, waiting.Button && !StillRegistered(*waiting.Button)
                       ? OutcomeOf({kExitRefused, Say(logLanguage_, kRemovedText), kRemovedText})
                       : ended);
  }
}

void ServeLoop::Wait(int seconds) {
  const std::function<void()> tick = Ticks();
  for (int i = 0; i < seconds * 10 && !gInterrupted && !stopStatus_; ++i) tick();
}

TPressOutcome ServeLoop::RunLearning(const TQueued& press) {
  const TLearning& asked = *press.Learning;
  TCliContext::TLearningEntry entry;
  // Everything that can be refused is refused before the unit is asked.
  TCliContext::TOutcome outcome = r_.CheckLearning(asked.Maker, asked.Category, asked.Number, asked.Comment, entry);
  if (outcome.Status != kExitDone) return OutcomeOf(outcome);
  outcome = r_.StartLearning();
  if (outcome.Status != kExitDone) return OutcomeOf(outcome);
  // The unit waits for the remote: told as the window tells it. The presses
  // made meanwhile wait, as they would break into the learning.
  Log(ForTerminal(Label(press)) + ": " + outcome.Logged);
  if (press.Step) press.Step(OutcomeOf(outcome));
  Wait(asked.WaitSeconds);
  if (gInterrupted || stopStatus_) {
    const TPressOutcome ended{false, kNotSentText, Say(logLanguage_, kNotSentText), std::nullopt};
    return ended;
  }
  outcome = r_.FinishLearning(entry);
  // The new button announced at once, not only when the folder's watch tells.
  if (outcome.Status == kExitDone) {
    if (inotify_ >= 0) ReadRegistryEvents();
    registryChanged_ = false;
    Refresh();
  }
  return OutcomeOf(outcome);
}

void ServeLoop::End(const TQueued& press, const TPressOutcome& ended) {
  Log(ForTerminal(Label(press)) + ": " + ForTerminal(ended.Logged));
  if (press.Done) press.Done(ended);
  // A learning is no press: its listener tells it (a page would show it as the clock).
  if (press.Learning) return;
  const TButton* button = press.Button ? &*press.Button : nullptr;
  for (TListener* listener : listeners_) listener->PressEnded(button, ended);
}

}  // namespace zecon::cli::serve
