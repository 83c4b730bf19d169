// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/shell/TZeControll.h"

#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

TZeControll::TZeControll(Platform& platform, ProfileFile& profile)
    : Plat(platform), Profile(profile), Engine(platform.Serial(), *this) {
  ZeControll.SetCaption(Sjis("ZEKU-17学習リモコンコントローラー"));
  Font.SetFont({Sjis("標準明朝"), 0, 16});
  FontDialogFont = {"System", 0, 13};
  TabbedNotebook1.SetPages({Sjis("操作"), Sjis("タイマー"), Sjis("データ"), "ZEKU-17", Sjis("環境")});
  TabbedNotebook1.OnChange = [this] { NotebookChange(); };
  Timer.SetInterval(100);
  Timer.SetEnabled(false);

}

TZeControll::~TZeControll() = default;

// A hint belongs to the message it explains: every new text clears it.
void TZeControll::WriteStatus(const std::string& text) {
  MsgOut.SetCaption(text);
  MsgOut.SetHint({});
}

void TZeControll::ErrorOut(const std::string& text) {
  ++errorsShown_;
  MsgOut.SetCaption(text);
  MsgOut.SetHint({});
  if (EnvironmentPage.Sound.ItemIndex() == 0) Plat.Beep();
}

void TZeControll::PortOpenFailed() { MsgOut.SetHint(Plat.SerialOpenFailure()); }

void TZeControll::NotebookChange() {
  WriteStatus({});
  if (TabbedNotebook1.PageIndex() != kPageOperation) EndPressModes();
}

void TZeControll::PageHelp() {
  // F1 works from the start, as the man page promises; the operation page has
  // no context of its own, so it opens the contents as the help command does.
  const int page = TabbedNotebook1.PageIndex();
  Plat.Help("ZECON.HLP", page == kPageOperation ? 1000 : page);
}

void TZeControll::EndPressModes() {
  // The status line holds the mode's prompt, which would ask for a press
  // that no longer does what it says.
  const bool wasOn = RegisterMode != 0 || CodeEntryMode != 0;
  RegisterMode = 0;
  CodeEntryMode = 0;
  if (wasOn) WriteStatus({});
}

void TZeControll::OperationPageEscape() {
  if (TabbedNotebook1.PageIndex() != kPageOperation) return;
  // The status line holds the mode's prompt; without a mode it may hold a
  // message the user has yet to read.
  if (RegisterMode == 0 && CodeEntryMode == 0) return;
  EndPressModes();
}

void TZeControll::StartAnnouncedSession(const TSessionRequest& request) {
  const std::uint64_t errorsBefore = errorsShown_;
  if (Engine.StartSession(request) != 0) return;
  if (errorsShown_ != errorsBefore) return;
  if (Engine.SessionBusy())
    announceDone_ = true;
  else
    ++DoneCount;
}

void TZeControll::TimerInt() {
  // The tick runs between sessions only for a save waiting for the lock.
  if (Engine.SessionBusy()) SessionTick();
  if (saveWait_) RetryWaitingSave();
}

void TZeControll::SessionTick() {
  const bool wasBusy = Engine.SessionBusy();
  const std::uint64_t errorsBefore = errorsShown_;
  Engine.TimerInt();
  // Every failure of a session (time-out, a held-back send, a bad reply) is
  // told through ErrorOut during its passes.
  if (errorsShown_ != errorsBefore) {
    announceDone_ = false;
    pcClockTimeNext_ = false;
  }
  if (!wasBusy || Engine.SessionBusy()) return;
  if (pcClockTimeNext_) {
    pcClockTimeNext_ = false;
    SendPcClockTime();
    return;
  }
  if (announceDone_) {
    announceDone_ = false;
    ++DoneCount;
  }
}

int TZeControll::PortItemIndex() const { return EnvironmentPage.PortNum.ItemIndex(); }

void TZeControll::SignalReceived() { DataPage.SettingData.SetCaption(Cp932(TMessage::DataPresentCaption)); }

std::string DoneMessage() { return Sjis("完了"); }

std::string TAboutBox::Caption() { return Sjis("バージョン情報"); }
std::string TAboutBox::ProductName() { return Sjis("ZEKU-17学習リモコンコントローラー"); }
std::string TAboutBox::Version() { return "ZeCon Version 2.21"; }
std::string TAboutBox::License() { return Sjis("ライセンス: GPL-3.0-or-later"); }
std::string TAboutBox::Copyright() { return Sjis("Copyright (C) 2026 Seed c8dac467 maintainers"); }
std::string TAboutBox::Warranty() {
  return Sjis("このプログラムは全くの無保証です。フリーソフトウェアであり、ライセンスの条件の下で"
              "再配布・改変することができます。");
}

}  // namespace zecon
