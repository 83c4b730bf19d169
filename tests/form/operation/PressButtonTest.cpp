// SPDX-License-Identifier: GPL-3.0-or-later
// Presses on the operation page: which entry a button finds and the exact
// bytes that reach the unit through the session engine.
#include <gtest/gtest.h>

#include <functional>

#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using Press = std::function<void(TZeControll&)>;

// One registry entry: a CODE line as it stands, or a DATA line's first five
// words with the signal stored in a slot behind it.
struct Entry {
  std::string line;
  std::string signal;  // non-empty: DATA, slot number appended
};

class PressTest : public FormTest {
 protected:
  // Adds the entries in the order given, so the first signal stored in a fresh form lands in slot
  // 0, which the last test of the registry relies on when it reads slot 0 back.
  void Enter(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      if (e.signal.empty()) {
        form->DataPage.ListBox.Add(e.line);
      } else {
        // The signal has to be stored first, because the slot number it returns becomes the line's
        // sixth word: "M TV1 1 DATA None" is listed as "M TV1 1 DATA None 0".
        int slot = form->Signals.Store(e.signal);
        form->DataPage.ListBox.Add(e.line + " " + std::to_string(slot));
      }
    }
  }
  // Answers every handshake until the session ends; all bytes written.
  std::string Finish() {
    // An enabled timer stands for a running session. A refused press leaves it off, so the loop is
    // skipped and nothing is waited for; the bound of 20 rounds makes a session that does not end
    // fail the comparison instead of hanging the test.
    for (int i = 0; i < 20 && form->Timer.Enabled(); ++i) {
      platform.port.Arrive("A");
      Tick();
    }
    // The port's record grows until a test clears it, so the result includes the "Q" that the
    // press itself wrote before the first answer arrived.
    return platform.port.written;
  }
  // The maker texts are compared with an entry's first word, and case counts: "M" does not find an
  // entry of "m".
  void Makers(const std::string& tv, const std::string& vtr, const std::string& ext) {
    form->OperationPage.ComboTv.SetText(tv);
    form->OperationPage.ComboVtr.SetText(vtr);
    form->OperationPage.ComboExt.SetText(ext);
  }
};

const std::string kData = "0A0B0CFF";

struct PressCase {
  const char* name;
  std::vector<Entry> entries;
  int firstSend;        // 0 "DATA", 1 "CODE"
  // A function rather than a button, because some cases change a maker or switch the channel pad
  // before they click.
  Press press;
  // For a press that sends, the text stands between two "Q"s: a CODE entry 01* gives "Q01*Q".
  // Empty when the press is refused.
  std::string wire;     // all bytes the unit receives
  std::string status;   // UTF-8
  int beeps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PressCase; without it a failing case would be printed as raw bytes.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressCaseTest : public PressTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressCaseTest, SendsTheEntryOfTheButton) {
  const PressCase& c = GetParam();
  // The three makers differ, so a handler that read the wrong maker box would find no entry.
  Makers("M", "V", "U");
  form->EnvironmentPage.FirstSend.SetItemIndex(c.firstSend);
  Enter(c.entries);
  // A leftover caption: the cases that send expect an empty status, so the press has to clear it.
  form->MsgOut.SetCaption("old");
  form->Dispatch([&] { c.press(*form); });
  // Finish drives the session to its end, so it has to run before the checks below, which expect
  // the engine idle and the port closed again.
  EXPECT_EQ(Finish(), c.wire);
  EXPECT_EQ(Status(), c.status);
  EXPECT_EQ(platform.beeps, c.beeps);
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_FALSE(platform.port.isOpen);
}

void Ch1(TZeControll& f) { f.OperationPage.ChClick(&f.OperationPage.Ch1); }
void Ch10(TZeControll& f) { f.OperationPage.ChClick(&f.OperationPage.Ch10); }

const std::vector<Entry> kCodeAndData = {{"M TV1 1 CODE None 01*", ""}, {"M TV1 1 DATA None", kData}};
// Three entries match Ch1 here. With CODE first the first one, 01*, goes out; with DATA first it
// is the second, 02*, although a DATA entry exists. In the list above the second match is the DATA
// entry.
const std::vector<Entry> kTwoCodesOneData = {
    {"M TV1 1 CODE None 01*", ""}, {"M TV1 1 CODE None 02*", ""}, {"M TV1 1 DATA None", kData}};

// Each name becomes part of a test name through the lambda at the end, so it must be unique and
// hold only letters and digits. The longest signal follows from the send text: "U99", 1194
// characters and "99#" make 1200, and one more is refused. The unknown button is the one refusal
// here without a beep.
INSTANTIATE_TEST_SUITE_P(
    Presses, PressCaseTest,
    ::testing::Values(
        PressCase{"Button1NotButton10", {{"M TV1 10 CODE None 10*", ""}, {"M TV1 1 CODE None 01*", ""}},
                  1, Ch1, "Q01*Q", "", 0},
        PressCase{"Button10NotButton1", {{"M TV1 1 CODE None 01*", ""}, {"M TV1 10 CODE None 10*", ""}},
                  1, Ch10, "Q10*Q", "", 0},
        PressCase{"OnlyButton10Entered", {{"M TV1 10 CODE None 10*", ""}}, 1, Ch1, "",
                  "送信データが設定されていません", 1},
        PressCase{"CodeFirstSendsTheCode", kCodeAndData, 1, Ch1, "Q01*Q", "", 0},
        PressCase{"DataFirstSendsTheData", kCodeAndData, 0, Ch1, "QU99" + kData + "99#Q", "", 0},
        PressCase{"OnlyDataWithCodeFirst", {{"M TV1 1 DATA None", kData}}, 1, Ch1,
                  "QU99" + kData + "99#Q", "", 0},
        PressCase{"TwoCodesDataFirstSendsTheSecondCode", kTwoCodesOneData, 0, Ch1, "Q02*Q", "", 0},
        PressCase{"TwoCodesCodeFirstSendsTheFirst", kTwoCodesOneData, 1, Ch1, "Q01*Q", "", 0},
        PressCase{"MakerCaseCounts", {{"m TV1 1 CODE None 01*", ""}}, 1, Ch1, "",
                  "送信データが設定されていません", 1},
        PressCase{"KindLettersInMakerAndComment",
                  {{"DATA TV2 1 CODE DATA 01*", ""}, {"CODE TV2 1 DATA CODE", kData}}, 1,
                  [](TZeControll& f) {
                    // This maker's only entry has CODE as its first and fifth word but DATA as its
                    // fourth. The fourth word alone decides the kind, so the stored signal is
                    // sent.
                    f.OperationPage.ComboTv.SetText("CODE");
                    f.OperationPage.TvClick(&f.OperationPage.TvPower);
                  },
                  "QU99" + kData + "99#Q", "", 0},
        PressCase{"CodeLettersInCommentOfData",
                  {{"DATA TV2 1 CODE DATA 01*", ""}, {"CODE TV2 1 DATA CODE", kData}}, 0,
                  [](TZeControll& f) {
                    // The mirror case: DATA is the maker and the comment, yet the fourth word is
                    // CODE, so the code 01* goes out as it stands.
                    f.OperationPage.ComboTv.SetText("DATA");
                    f.OperationPage.TvClick(&f.OperationPage.TvPower);
                  },
                  "Q01*Q", "", 0},
        PressCase{"EmptyMaker", {{" TV1 1 CODE None 01*", ""}}, 1,
                  [](TZeControll& f) {
                    // Overrides the "M" set by the test body. The entry with an empty maker is not
                    // matched; the press stops at the message about the missing maker.
                    f.OperationPage.ComboTv.SetText("");
                    f.OperationPage.ChClick(&f.OperationPage.Ch1);
                  },
                  "", "メーカーが指定されていません", 1},
        PressCase{"NoEntries", {}, 1, Ch1, "", "送信データが設定されていません", 1},
        PressCase{"SenderNotInTheTable", {{"M TV1 1 CODE None 01*", ""}}, 1,
                  [](TZeControll& f) { f.OperationPage.ChClick(&f.OperationPage.VolUp); }, "", "そのボタンは指定出来ません", 0},
        PressCase{"ChannelPadOnVtr",
                  {{"M TV1 3 CODE None 01*", ""}, {"V VTR1 3 CODE None 33*", ""}}, 1,
                  [](TZeControll& f) {
                    // Switches the pad from TV to VTR, so the same button 3 now looks for VTR1 and
                    // the maker in ComboVtr: "V VTR1 3" with 33*, not "M TV1 3" with 01*.
                    f.OperationPage.TvVtrClick();
                    f.OperationPage.ChClick(&f.OperationPage.Ch3);
                  },
                  "Q33*Q", "", 0},
        PressCase{"ChannelPadBackOnTv",
                  {{"M TV1 3 CODE None 01*", ""}, {"V VTR1 3 CODE None 33*", ""}}, 1,
                  [](TZeControll& f) {
                    f.OperationPage.TvVtrClick();
                    f.OperationPage.TvVtrClick();
                    f.OperationPage.ChClick(&f.OperationPage.Ch3);
                  },
                  "Q01*Q", "", 0},
        PressCase{"CodeWithASpaceSendsWordSix", {{"M TV2 4 CODE None 12 3", ""}}, 1,
                  [](TZeControll& f) { f.OperationPage.TvClick(&f.OperationPage.Mute); }, "Q12Q", "", 0},
        PressCase{"LongestSignalThatFits", {{"U USER 1 DATA x", std::string(1194, 'F')}}, 1,
                  [](TZeControll& f) { f.OperationPage.ExtClick(&f.OperationPage.Ext1); },
                  "QU99" + std::string(1194, 'F') + "99#Q", "", 0},
        PressCase{"SignalTooLongForTheSendText", {{"U USER 1 DATA x", std::string(1195, 'F')}}, 1,
                  [](TZeControll& f) { f.OperationPage.ExtClick(&f.OperationPage.Ext1); }, "", "送信データが長すぎます", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Every numbered button reaches its own category and number.
TEST_F(PressTest, EveryButtonHasItsNumber) {
  // Pointers to members let the table name buttons and handlers without a form, and let one loop
  // click them all.
  struct Button {
    TButton TOperationPage::*control;
    void (TOperationPage::*click)(const TControl*);
    const char* category;
    int number;
  };
  // Category and number are the second and third word of a registry line, so changing a pair here
  // would detach the entries in existing registry files from their buttons.
  const Button buttons[] = {
      {&TOperationPage::Ch1, &TOperationPage::ChClick, "TV1", 1},
      {&TOperationPage::Ch2, &TOperationPage::ChClick, "TV1", 2},
      {&TOperationPage::Ch3, &TOperationPage::ChClick, "TV1", 3},
      {&TOperationPage::Ch4, &TOperationPage::ChClick, "TV1", 4},
      {&TOperationPage::Ch5, &TOperationPage::ChClick, "TV1", 5},
      {&TOperationPage::Ch6, &TOperationPage::ChClick, "TV1", 6},
      {&TOperationPage::Ch7, &TOperationPage::ChClick, "TV1", 7},
      {&TOperationPage::Ch8, &TOperationPage::ChClick, "TV1", 8},
      {&TOperationPage::Ch9, &TOperationPage::ChClick, "TV1", 9},
      {&TOperationPage::Ch10, &TOperationPage::ChClick, "TV1", 10},
      {&TOperationPage::Ch11, &TOperationPage::ChClick, "TV1", 11},
      {&TOperationPage::Ch12, &TOperationPage::ChClick, "TV1", 12},
      {&TOperationPage::TvVideo, &TOperationPage::ChClick, "TV1", 13},
      {&TOperationPage::TvChUp, &TOperationPage::ChClick, "TV1", 14},
      {&TOperationPage::TvChDown, &TOperationPage::ChClick, "TV1", 15},
      {&TOperationPage::TvPower, &TOperationPage::TvClick, "TV2", 1},
      {&TOperationPage::VolUp, &TOperationPage::TvClick, "TV2", 2},
      {&TOperationPage::VolDown, &TOperationPage::TvClick, "TV2", 3},
      {&TOperationPage::Mute, &TOperationPage::TvClick, "TV2", 4},
      {&TOperationPage::VtrPower, &TOperationPage::VtrClick, "VTR2", 1},
      {&TOperationPage::REW, &TOperationPage::VtrClick, "VTR2", 2},
      {&TOperationPage::Play, &TOperationPage::VtrClick, "VTR2", 3},
      {&TOperationPage::FF, &TOperationPage::VtrClick, "VTR2", 4},
      {&TOperationPage::Rec, &TOperationPage::VtrClick, "VTR2", 5},
      {&TOperationPage::Stop, &TOperationPage::VtrClick, "VTR2", 6},
      {&TOperationPage::Pause, &TOperationPage::VtrClick, "VTR2", 7},
      {&TOperationPage::Ext1, &TOperationPage::ExtClick, "USER", 1},
      {&TOperationPage::Ext2, &TOperationPage::ExtClick, "USER", 2},
      {&TOperationPage::Ext3, &TOperationPage::ExtClick, "USER", 3},
      {&TOperationPage::Ext4, &TOperationPage::ExtClick, "USER", 4},
      {&TOperationPage::Ext5, &TOperationPage::ExtClick, "USER", 5},
      {&TOperationPage::Ext6, &TOperationPage::ExtClick, "USER", 6},
  };
  Makers("M", "M", "M");
  // Every button gets an entry whose code spells its own place, such as "M TV1 10 CODE None
  // TV1-10". All are listed before the first press, so that a lookup that confuses 1 with 10 shows
  // up.
  for (const Button& b : buttons)
    form->DataPage.ListBox.Add(std::string("M ") + b.category + " " + std::to_string(b.number) + " CODE None " +
                      b.category + "-" + std::to_string(b.number));
  for (const Button& b : buttons) {
    platform.port.written.clear();
    (form->OperationPage.*b.click)(&(form->OperationPage.*b.control));
    EXPECT_EQ(Finish(), std::string("Q") + b.category + "-" + std::to_string(b.number) + "Q")
        << (form->OperationPage.*b.control).Name();
  }
  // Senders of another handler's table give -1.
  platform.port.written.clear();
  // Each handler knows only its own buttons; a foreign sender or a null one is refused. The wire
  // is checked once after the four calls, so none of them may have sent a byte.
  form->OperationPage.TvClick(&form->OperationPage.Ch1);
  form->OperationPage.VtrClick(&form->OperationPage.TvPower);
  form->OperationPage.ExtClick(&form->OperationPage.Pause);
  form->OperationPage.ChClick(nullptr);
  EXPECT_EQ(Status(), "そのボタンは指定出来ません");
  EXPECT_EQ(platform.port.written, "");
}

TEST_F(PressTest, TvVtrSwitchesTheChannelPadCaption) {
  form->MsgOut.SetCaption("old");
  form->OperationPage.TvVtrClick();
  // 0 stands for VTR and 1 for TV; each click flips the value and the caption together and leaves
  // the status empty.
  EXPECT_EQ(form->ChannelTarget, 0);
  EXPECT_EQ(U8(form->OperationPage.GroupTvVtr.Caption()), "ＶＴＲ");
  EXPECT_EQ(Status(), "");
  form->OperationPage.TvVtrClick();
  EXPECT_EQ(form->ChannelTarget, 1);
  EXPECT_EQ(U8(form->OperationPage.GroupTvVtr.Caption()), "ＴＶ");
}

TEST_F(PressTest, PressWhileASessionRunsIsRefusedAndTheFirstSendsItsOwnText) {
  Makers("M", "V", "U");
  // The two presses to be refused are of both kinds, a CODE and a DATA entry, so either could
  // disturb the text of the session that is running.
  Enter({{"M TV1 1 DATA None", kData}, {"M TV1 2 CODE None 02*", ""}, {"M TV2 1 DATA None", "FE0123"}});
  form->OperationPage.ChClick(&form->OperationPage.Ch1);
  ASSERT_TRUE(form->Engine.SessionBusy());
  // No answer has arrived yet, so only the opening "Q" is out and the signal is still waiting to
  // be sent.
  EXPECT_EQ(platform.port.written, "Q");

  form->OperationPage.ChClick(&form->OperationPage.Ch2);
  EXPECT_EQ(Status(), "送信処理中は次の送信が出来ません");
  EXPECT_EQ(platform.beeps, 1);
  form->OperationPage.TvClick(&form->OperationPage.TvPower);
  EXPECT_EQ(platform.beeps, 2);
  // The refused CODE press must not leave its 02* in the engine.
  EXPECT_EQ(form->Engine.CommandText.View(), "");
  EXPECT_EQ(Finish(), "QU99" + kData + "99#Q");

  // Once it is over, the next press goes out.
  platform.port.written.clear();
  form->OperationPage.ChClick(&form->OperationPage.Ch2);
  EXPECT_EQ(Finish(), "Q02*Q");
}

TEST_F(PressTest, PortThatDoesNotOpenSendsNothing) {
  Makers("M", "V", "U");
  Enter({{"M TV1 1 CODE None 01*", ""}});
  // The fake port looks its result up by name. Item 1 of the port list is COM2, as the message
  // below shows.
  platform.port.openResults["COM2"] = -1;
  form->EnvironmentPage.PortNum.SetItemIndex(1);
  form->OperationPage.ChClick(&form->OperationPage.Ch1);
  EXPECT_EQ(Status(), "COM2 open error!");
  EXPECT_EQ(platform.port.written, "");
  // A session left busy after the failed open would make the next press be refused.
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_FALSE(form->Timer.Enabled());
}

TEST_F(PressTest, PressesInAModeSendNothing) {
  Makers("M", "V", "U");
  Enter({{"M TV1 1 CODE None 01*", ""}});
  for (auto mode : {&TZeControll::RegisterMode, &TZeControll::CodeEntryMode}) {
    // Set through a pointer to member and reset at the end of the round, so each mode is tested on
    // its own.
    form.get()->*mode = 1;
    form->OperationPage.ChClick(&form->OperationPage.Ch1);
    EXPECT_EQ(platform.port.written, "");
    EXPECT_FALSE(form->Engine.SessionBusy());
    form.get()->*mode = 0;
  }
  // The unknown-button message comes before either mode.
  form->RegisterMode = 1;
  form->OperationPage.ChClick(&form->OperationPage.VolUp);
  EXPECT_EQ(Status(), "そのボタンは指定出来ません");
}

TEST_F(PressTest, APressNeverChangesTheRegistry) {
  Makers("M", "V", "U");
  Enter({{"M TV1 1 CODE None 01*", ""}, {"M TV1 1 DATA None", kData}});
  // A copy, not a reference: it has to keep the lines as they were before the press.
  auto before = form->DataPage.ListBox.Items();
  form->EnvironmentPage.FirstSend.SetItemIndex(0);
  form->OperationPage.ChClick(&form->OperationPage.Ch1);
  Finish();
  EXPECT_EQ(form->DataPage.ListBox.Items(), before);
  EXPECT_EQ(form->Signals.Text(0), kData);
  EXPECT_EQ(form->RegistryModified, 0);
}

}  // namespace
}  // namespace zecon::test
