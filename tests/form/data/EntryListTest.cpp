// SPDX-License-Identifier: GPL-3.0-or-later
// The list group through the form: a clicked line shown in the setting group,
// deleting the selected lines up to the focused one, and the transfer of the
// working signal into a unit memory.
#include <gtest/gtest.h>

#include "form/data/DataPageFixture.h"

namespace zecon::test {
namespace {

// Tests that fill the list box with six-word lines, run a click handler inside the form's dispatch
// and then check widgets, signal slots and port bytes. A CODE line ends in its code, while a DATA
// line ends in the number of the slot that holds its signal, so such lines have to be added
// through the helper that stores the signal first. A click on a line, a reception and the test
// send meet in one working signal, and the transfer sends that signal rather than the line's own.
// Everything a handler reads, including the scripted box answer, is set before the click.
class EntryListTest : public DataPageTest {
 protected:
  EntryListTest() { form->TabbedNotebook1.SetPage(kPageData); }
  // Takes the first five words of a line and appends the slot as the sixth. The returned index is
  // the position at the time of adding; the list sorts, so a later line can shift it.
  int Data(const std::string& words5, const std::string& signal) {
    int slot = form->Signals.Store(signal);
    return form->DataPage.ListBox.Add(words5 + " " + std::to_string(slot));
  }
  // Setting the index alone shows nothing here; the handler is run explicitly, as a user's click
  // would.
  void Show(int index) {
    form->DataPage.ListBox.SetItemIndex(index);
    Click(&TDataPage::DataDisp);
  }
};

TEST_F(EntryListTest, ClickingACodeEntryShowsItsCodeAndComment) {
  form->DataPage.ListBox.Add("M TV2 1 CODE Power 12*");
  HaveSignal("0102FF");
  Show(0);
  EXPECT_EQ(form->DataPage.MakerBox.Text(), "M");
  EXPECT_EQ(form->DataPage.SettingId.ItemIndex(), 1);
  EXPECT_EQ(form->DataPage.SettingCode.Text(), "12*");
  EXPECT_TRUE(form->DataPage.SettingCode.Visible());
  EXPECT_FALSE(form->DataPage.SettingData.Visible());
  EXPECT_EQ(Indicator(), "データ無");
  EXPECT_EQ(form->DataPage.Comment.Text(), "Power");
  EXPECT_EQ(Status(), "M TV2 Power");
  // A code entry switches the indicator to no data but does not erase the buffer, so the earlier
  // signal is still there.
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0102FF");
}

TEST_F(EntryListTest, ClickingADataEntryMakesItsSignalTheWorkingSignal) {
  form->DataPage.SettingCode.SetText("05#");
  Data("U USER 99 DATA Lamp", "0A0BFF");
  Data("U TV2 1 DATA None", "FE0123FF");
  // A leftover text makes the empty status below meaningful: the click has to clear it.
  form->MsgOut.SetCaption("old");
  Show(0);  // "U TV2 1 ..." sorts first
  EXPECT_EQ(form->DataPage.SettingId.ItemIndex(), 0);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "FE0123FF");
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(form->DataPage.SettingData.Visible());
  EXPECT_FALSE(form->DataPage.SettingCode.Visible());

  Show(1);  // the save-only entry
  EXPECT_EQ(form->DataPage.SettingId.ItemIndex(), 2);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0A0BFF");
  EXPECT_EQ(Indicator(), "データ有");
  EXPECT_TRUE(form->DataPage.SettingData.Visible());
  EXPECT_TRUE(form->DataPage.SettingCode.Visible());
  EXPECT_EQ(form->DataPage.SettingCode.Text(), "05#") << "the code box keeps its text";
  EXPECT_EQ(form->DataPage.Comment.Text(), "Lamp");
  // The shown signal is what the test send sends.
  Click(&TDataPage::DataSendClick);
  EXPECT_EQ(Finish(), "QU990A0BFF99#Q");
}

TEST_F(EntryListTest, LineThatIsNotSixWordsOrTooLongChangesNothing) {
  form->DataPage.ListBox.Add("M TV2 4 CODE None 12 3");
  // One character more than the 1,100 a working signal may have. This line sorts before the
  // seven-word one, so it is index 0.
  Data("M TV2 1 DATA None", std::string(1101, 'F'));
  HaveSignal("0102FF");
  form->DataPage.MakerBox.SetText("keep");
  for (int index : {0, 1}) {
    Show(index);
    EXPECT_EQ(form->DataPage.MakerBox.Text(), "keep");
    EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0102FF");
  }
  // Checked after both clicks: the message comes from index 0, and the seven-word line at index 1
  // left even the status alone.
  EXPECT_EQ(Status(), "データが長すぎます");
}

// One deletion: focus -1 means no current line, asked tells whether the confirmation box must
// appear, and left holds the first letters of the remaining lines in order.
struct DeleteCase {
  const char* name;
  std::vector<int> selected;
  int focus;
  TMsgAnswer answer;
  bool asked;
  std::vector<std::string> left;
};

// Lets GoogleTest print a failing case by its name instead of as raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteTest : public EntryListTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, DeletesTheSelectedLinesUpToTheFocus) {
  const DeleteCase& c = GetParam();
  // Six lines A..F; C and F are DATA entries whose maker and comment hold
  // the kind words.
  form->DataPage.ListBox.Add("A TV2 1 CODE None 01*");
  form->DataPage.ListBox.Add("B TV2 1 CODE None 02*");
  Data("C TV2 1 DATA CODE", "0C0CFF");
  // A CODE line with DATA as its comment: the kind has to be taken from the fourth word. Otherwise
  // deleting D would treat 04* as a slot number.
  form->DataPage.ListBox.Add("D TV2 1 CODE DATA 04*");
  form->DataPage.ListBox.Add("E TV2 1 CODE None 05*");
  Data("F TV2 1 DATA None", "0F0FFF");
  for (int i : c.selected) form->DataPage.ListBox.SetSelected(i, true);
  form->DataPage.ListBox.SetItemIndex(c.focus);
  // Queued before the click because the box is answered while the handler runs. Cases that expect
  // no box leave it unused.
  platform.answers.push_back(c.answer);
  Click(&TDataPage::DelDataClick);

  EXPECT_EQ(platform.boxes.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(platform.boxes[0].text, "削除してもかまいませんか？");
    EXPECT_EQ(platform.boxes[0].caption, "削除");
    EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::OkCancel);
  }
  std::vector<std::string> makers;
  for (const std::string& line : Lines()) makers.push_back(line.substr(0, 1));
  EXPECT_EQ(makers, c.left);
  const bool deleted = makers.size() < 6;
  EXPECT_EQ(form->RegistryModified, deleted ? 1 : 0);
  if (deleted) { EXPECT_EQ(U8(form->DataPage.Total.Caption()), std::to_string(makers.size()) + "件"); }
  // Exactly the slots of deleted DATA lines are freed; the count stays.
  const bool cGone = std::find(makers.begin(), makers.end(), "C") == makers.end();
  const bool fGone = std::find(makers.begin(), makers.end(), "F") == makers.end();
  // C was stored first and so has slot 0, F has slot 1. Deleting A to D must free slot 0 and leave
  // slot 1 in use.
  EXPECT_EQ(form->Signals.InUse(0), !cGone);
  EXPECT_EQ(form->Signals.InUse(1), !fGone);
  EXPECT_EQ(form->Signals.SlotCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, DeleteTest,
    ::testing::Values(
        DeleteCase{"FocusOnTheFirstSelected", {2, 5}, 2, TMsgAnswer::Ok, true, {"A", "B", "D", "E", "F"}},
        DeleteCase{"FocusOnTheLastSelected", {2, 5}, 5, TMsgAnswer::Ok, true, {"A", "B", "D", "E"}},
        DeleteCase{"AllUpToTheFocus", {0, 1, 2, 3}, 3, TMsgAnswer::Ok, true, {"E", "F"}},
        DeleteCase{"FocusOnAnUnselectedLine", {2, 5}, 3, TMsgAnswer::Ok, false, {"A", "B", "C", "D", "E", "F"}},
        DeleteCase{"NoFocus", {2}, -1, TMsgAnswer::Ok, false, {"A", "B", "C", "D", "E", "F"}},
        DeleteCase{"Cancelled", {2}, 2, TMsgAnswer::Cancel, true, {"A", "B", "C", "D", "E", "F"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryListTest, DeletingLeavesTheWorkingSignalAndTheCaptions) {
  form->OperationPage.ComboExt.SetText("U");
  Data("U USER 1 DATA Lamp", "0A0BFF");
  form->OperationPage.SetUserCaptions();
  Show(0);
  form->DataPage.ListBox.SetSelected(0, true);
  Click(&TDataPage::DelDataClick);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), "0A0BFF");
  EXPECT_EQ(Indicator(), "データ有");
  // The caption was taken from the entry before the deletion and is not refreshed by it.
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "Lamp");
  EXPECT_EQ(form->OperationPage.ComboExt.Items().size(), 0u) << "never added here";
}

// The kind is an index into SettingId, where 1 is code send. An empty wire text means the transfer
// is refused.
struct TransferCase {
  const char* name;
  std::string number;
  int kind;
  bool signal;
  bool current;
  std::string wire;
  std::string status;  // right after the click
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class TransferTest : public EntryListTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTest, SendsTheWorkingSignalIntoTheMemory) {
  const TransferCase& c = GetParam();
  // A CODE line on purpose: the transfer needs a current line, but the bytes come from the working
  // signal.
  form->DataPage.ListBox.Add("M TV2 1 CODE None 01*");
  if (c.current) form->DataPage.ListBox.SetItemIndex(0);
  form->DataPage.SettingId.SetItemIndex(c.kind);
  if (c.signal) HaveSignal("0A0BFF");
  form->DataPage.TransNum.SetText(c.number);
  // The correction must not reach the memory: applied as in a test send, 3 would turn 0A0BFF into
  // 0D08FF.
  form->DataPage.Hosei.SetText("3");
  Click(&TDataPage::TransDataClick);
  EXPECT_EQ(Status(), c.status);
  // A refusal beeps once, a started transfer not at all.
  EXPECT_EQ(platform.beeps, c.wire.empty() ? 1 : 0);
  EXPECT_EQ(Finish(), c.wire);
  if (!c.wire.empty()) { EXPECT_EQ(Status(), "") << "the script's closing E clears the line"; }
  EXPECT_EQ(form->DataPage.Hosei.Text(), "3");
  EXPECT_EQ(form->DataPage.TransNum.Text(), c.number);
}

const std::string kTransferring = "データを転送しています";

// Number 7 is padded to 07, giving Q, U07, 0A0BFF and the closing Q. +7 and -1 are refused
// although they read as integers, so a sign is not accepted. Each refused case breaks a single
// condition, which leaves the order of the checks open.
INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferTest,
    ::testing::Values(
        TransferCase{"OneDigitGetsAZero", "7", 0, true, true, "QU070A0BFFQ", kTransferring},
        TransferCase{"TwoDigits", "12", 0, true, true, "QU120A0BFFQ", kTransferring},
        TransferCase{"SaveOnlyWithASignal", "12", 2, true, true, "QU120A0BFFQ", kTransferring},
        TransferCase{"NoCurrentLine", "7", 0, true, false, "", "転送データを選択して下さい"},
        TransferCase{"CodeSendChosen", "7", 1, true, true, "", "転送データがありません"},
        TransferCase{"NoSignal", "7", 0, false, true, "", "転送データがありません"},
        TransferCase{"Letter", "1a", 0, true, true, "", "転送先の番号を指定して下さい"},
        TransferCase{"Empty", "", 0, true, true, "", "転送先の番号を指定して下さい"},
        TransferCase{"Plus", "+7", 0, true, true, "", "転送先の番号を指定して下さい"},
        TransferCase{"Minus", "-1", 0, true, true, "", "転送先の番号を指定して下さい"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryListTest, TheSignalReceivedAfterAClickIsTheOneTransferred) {
  Data("M TV2 1 DATA None", "0101FF");
  // Makes 0101FF the working signal, which the reception then replaces while the line stays
  // current.
  Show(0);
  Receive("DAT0A0BFF");
  form->DataPage.TransNum.SetText("3");
  // Drops the bytes the reception wrote, so that the check below sees the transfer alone.
  platform.port.TakeWritten();
  Click(&TDataPage::TransDataClick);
  EXPECT_EQ(Finish(), "QU030A0BFFQ");
}

}  // namespace
}  // namespace zecon::test
