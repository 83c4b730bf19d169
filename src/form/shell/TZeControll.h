// SPDX-License-Identifier: GPL-3.0-or-later
// The main window ZeControll as a toolkit-free form, the shell of its five
// pages: it owns what is window-wide (caption, font, notebook, status line,
// the tick, the session engine and its host glue, the signal table and the
// registry's file, the menus, the settings kept between runs, recovery, the
// program-wide modes) and the pages as members, each of which owns its own
// controls and handlers and reaches the others through this shell. The Qt
// view only binds widgets to these models and forwards events through Dispatch.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/controls/Controls.h"
#include "core/files/Errors.h"
#include "form/controls/Platform.h"
#include "core/link/SessionEngine.h"
#include "core/registry/RegistryGuard.h"
#include "core/registry/SignalTable.h"
#include "form/pages/TDataPage.h"
#include "form/pages/TDevicePage.h"
#include "form/pages/TEnvironmentPage.h"
#include "form/pages/TOperationPage.h"
#include "form/pages/TTimerPage.h"

namespace zecon {

class ProfileFile;
struct TRecoveryEntry;

// Notebook pages, in order.
enum TPage : int { kPageOperation = 0, kPageTimer = 1, kPageData = 2, kPageDevice = 3, kPageEnvironment = 4 };

class TZeControll : public SessionHost {
 public:
  TZeControll(Platform& platform, ProfileFile& profile);
  ~TZeControll() override;

  // Runs one event handler the way the platform does: a conversion or file
  // error that abandons it is shown in the default error box.
  template <typename Handler>
  void Dispatch(Handler&& handler) {
    try {
      handler();
    } catch (const EConvertError& e) {
      Plat.ShowException(e.what());
    } catch (const EInOutError& e) {
      Plat.ShowException(e.what());
    }
  }

  Platform& Plat;
  ProfileFile& Profile;

  // ---- The window ----------------------------------------------------------
  TCaptioned ZeControll{"ZeControll"};       // Caption of the main window
  TFontHolder Font{"Font"};                  // the main window's font
  TNotebook TabbedNotebook1{"TabbedNotebook1"};  // the five pages' tabs, in TPage order
  TPanel MsgOut{"MsgOut"};                   // the status line
  TTimer Timer{"Timer"};                     // 100 ms; Enabled() while a session runs
  std::string OpenFileName = "*.txt";        // file name of the OpenFile dialog: the current registry file
  // The registry files last opened or saved, the newest first (ZeCon.ini
  // [Recent], written at exit with the other settings).
  std::vector<std::string> RecentFiles;
  TFont FontDialogFont;                      // FontDialog1's own font

  // ---- The pages ---------------------------------------------------------
  TOperationPage OperationPage{*this};       // "操作"
  TTimerPage TimerPage{*this};               // "タイマー"
  TDataPage DataPage{*this};                 // "データ"
  TDevicePage DevicePage{*this};             // "ZEKU-17"
  TEnvironmentPage EnvironmentPage;          // "環境"

  // ---- Program-wide state --------------------------------------------------
  std::int16_t ChannelTarget = 1;            // 1: the channel pad addresses the TV, 0: the VTR
  std::uint8_t RegisterMode = 0;             // register-on-press mode
  std::uint8_t CodeEntryMode = 0;            // code-entry mode
  bool TimerRequest = false;                 // the info request came from the timer page
  std::uint8_t RegistryModified = 0;
  bool HelpOpened = false;                   // the help command ran once in this run
  bool CloseRequested = false;               // the exit command asks the view to close the window
  // How far the program's end has gone: an end told while PutParam asks
  // still keeps the registry, one told after PutParam has nothing to do.
  enum class TEnding : std::uint8_t { Running, Closing, Ended };
  TEnding Ending = TEnding::Running;
  SignalTable Signals;
  SessionEngine Engine;
  // The PC's clock, as KP1Click reads it; tests set their own.
  std::function<std::chrono::system_clock::time_point()> PcClock = [] {
    return std::chrono::system_clock::now();
  };

  // ---- Shell ---------------------------------------------------------------
  void GetParam();                           // OnCreate
  void PutParam();                           // OnDestroy
  // The end when the program is told to end (a signal at logout) and no one
  // can be asked: PutParam's settings written and the port closed, a changed
  // registry kept as a recovery copy instead of the save question. Nothing
  // when PutParam already ran to its end. What could not be done, as CP932
  // lines; empty when all went well.
  std::string EndWithoutQuestion();
  // After GetParam: offers back each recovery copy an earlier run left.
  void OfferRecoveryCopies();
  void WriteStatus(const std::string& text); // plain status-line write, no sound
  void ErrorOut(const std::string& text) override;
  void NotebookChange();
  // F1: opens help at the page's context (the contents on the operation page).
  void PageHelp();
  // Escape on the operation page: ends both press modes, and the prompt with them.
  void OperationPageEscape();
  // Raised each time an action that is silent when it succeeds has ended
  // without an error (適用, 転送 to a memory, a setter's 転送, 送信試験, the
  // clock from the PC): the view shows DoneMessage() beside the status line
  // for a few seconds. The status line itself is not touched.
  std::uint64_t DoneCount = 0;

  // ---- Menus ---------------------------------------------------------------
  void KN1Click();   // New
  void KO1Click();   // Open
  // Open's work once a name is chosen, also for a file named from outside
  // (on the command line, dropped on the window) or in the File menu's list
  // of recent files: the name becomes the current one, the press modes end
  // and the registry is read from it; then it heads the recent files.
  void OpenNamedFile(const std::string& fileName);
  // Before an open replaces the registry: asks about unsaved changes and
  // saves them when told to; false when the open is not to go on.
  bool SaveChangesBeforeReplacing();
  // The recent file of that place in RecentFiles, opened as Open does. A
  // file that is no longer there leaves the list (its error shown).
  void OpenRecentFile(std::size_t index);
  void KR1Click() { OpenRecentFile(0); }
  void KR2Click() { OpenRecentFile(1); }
  void KR3Click() { OpenRecentFile(2); }
  void KR4Click() { OpenRecentFile(3); }
  // Ends register-on-press and code-entry mode, and the prompt of one that was on.
  void EndPressModes();
  void KS1Click();   // Save
  void KA1Click();   // Save As
  void KX1Click();   // Exit
  void KF2Click();   // Font
  void KP1Click();   // PC clock into the device page's date and time
  void KP2Click();   // the unit's date and time set from the PC clock
  void KH2Click();   // Help
  void KA2Click();   // About
  void KW1Click();   // Signal plot

  // ---- Registry ------------------------------------------------------------
  void ClearRegistry();
  void AddMaker(const std::string& maker, const std::string& category);
  // The maker list of a category (ComboTv, ComboVtr, ComboExt); null for any other.
  TComboBox* MakerListOf(const std::string& category);
  // The message box of a registration refused for want of a free slot.
  void ShowTableFull();
  void ReadRegistry(const std::string& fileName);
  // Writes the file under the registry's lock, whatever is on disk.
  void WriteRegistry(const std::string& fileName);
  // The save of Save, Save As and the exit question: WriteRegistry, but when
  // the file is the one this window read or wrote and another program has
  // changed it since, the user is asked first ("保存"): write over it, read it
  // again (the window's changes dropped), or neither. The modified flag is
  // cleared when the file was written or read again. Busy: another writer
  // holds the registry's lock, and nothing was written.
  enum class TSaveResult { Written, Reloaded, Cancelled, Busy };
  TSaveResult SaveRegistry(const std::string& fileName);
  // Save and Save As: SaveRegistry, but while another writer holds the lock
  // the window waits for it on its tick, the status line saying so, and
  // tries again at every tick until kRegistryLockWait has passed; then the
  // error says that another program is writing. New, Open and a load end
  // the wait, as does the exit: what was to be saved is no longer there.
  void SaveWhenFree(const std::string& fileName);
  // The registry file as this window last read or wrote it.
  std::string StampedFileName;
  std::optional<TFileStamp> RegistryFileStamp;

  // ---- Session engine glue -------------------------------------------------
  // StartSession for an action that DoneCount announces once its session
  // ends without an error.
  void StartAnnouncedSession(const TSessionRequest& request);
  void StartAnnouncedSession(std::string_view script) { StartAnnouncedSession(TSessionRequest{script, {}, {}, {}}); }
  void TimerInt();                            // OnTimer of Timer
  int PortItemIndex() const override;
  void StatusText(const std::string& text) override { WriteStatus(text); }
  // The tick also runs while a save waits for the registry's lock.
  void SetTimerEnabled(bool enabled) override { Timer.SetEnabled(enabled || saveWait_.has_value()); }
  void InfoReplyComplete() override { DevicePage.ParseInfoReply(); }
  bool AcceptSignal(std::string_view signal) override { return DataPage.AcceptSignal(signal); }
  void SignalReceived() override;
  // The status line's hint names the device tried and the system's reason.
  void PortOpenFailed() override;

 private:
  // KP2Click's second exchange, started when its first has ended well.
  void SendPcClockTime();
  bool announceDone_ = false;     // the running session is announced when it ends well
  bool pcClockTimeNext_ = false;
  std::uint64_t errorsShown_ = 0; // ErrorOut calls so far, to tell a session that failed
  // PutParam's first step: the eight keys in one write.
  void WriteParams();
  // After ZeCon.ini was put back from a recovery copy: those eight keys read
  // again from it, so that the exit writes what was put back.
  void ReadSettingsPutBack();
  void OfferUnsavedCopy(const TRecoveryEntry& entry, bool& loadedOne);
  void OfferRewriteCopy(const TRecoveryEntry& entry);
  // WriteRegistry's write, for a caller that holds the registry's lock.
  void WriteLockedRegistry(const std::string& fileName);
  // A Save waiting for the registry's lock: the file and the ticks left.
  struct TSaveWait {
    std::string FileName;
    int TicksLeft = 0;
  };
  std::optional<TSaveWait> saveWait_;
  // The tick's parts: the session's pass, and a waiting save's try.
  void SessionTick();
  void RetryWaitingSave();
  void EndSaveWait();
};

// "完了": what the view shows for a while when DoneCount moves.
std::string DoneMessage();

// The texts of the About box.
struct TAboutBox {
  static std::string Caption();      // "バージョン情報"
  static std::string ProductName();  // "ZEKU-17学習リモコンコントローラー"
  static std::string Version();      // "ZeCon Version 2.21"
  static std::string License();      // "ライセンス: GPL-3.0-or-later"
  static std::string Copyright();    // the holders, as the package's copyright file names them
  // The note an interactive program under the GPL shows: no warranty, and
  // free to pass on under the licence's conditions.
  static std::string Warranty();
};

}  // namespace zecon
