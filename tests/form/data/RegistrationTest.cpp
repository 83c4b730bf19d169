// SPDX-License-Identifier: GPL-3.0-or-later
// The setting group and register-on-press through the form: what SettingClick
// refuses, the save-only entry, the entry a press makes, the mode rules and a
// full signal table.
#include <gtest/gtest.h>

#include "form/data/DataPageFixture.h"

namespace zecon::test {
namespace {

// Drives the data page through its own handlers and checks the entry list, the slot table and the
// page afterwards. Setting fills the controls and runs SettingClick; save only writes its entry at
// once, while the two send kinds only set RegisterMode to 1 and turn to the operation page, where
// the next button press makes the entry. A DATA line ends in the number of the slot that holds its
// signal, so ListBox and Signals have to change together, and a refusal must leave both alone.
// SettingRefusedTest runs the same helper over a table of Refusal rows.
class RegistrationTest : public DataPageTest {
 protected:
  RegistrationTest() { form->TabbedNotebook1.SetPage(kPageData); }
  // Writes all four controls, the empty ones too, so nothing stays from an earlier call. The
  // signal is no argument: a test that needs one calls HaveSignal first.
  void Setting(int kind, const std::string& maker, const std::string& comment, const std::string& code) {
    form->DataPage.SettingId.SetItemIndex(kind);
    form->DataPage.MakerBox.SetText(maker);
    form->DataPage.Comment.SetText(comment);
    form->DataPage.SettingCode.SetText(code);
    Click(&TDataPage::SettingClick);
  }
  // Store returns the slot it took, and that number becomes the last word of the line. Starting
  // from an empty table, the lines run from "x 0" to "x 299", and each owns its slot as a
  // registered entry would.
  void FillSlots() {
    for (int i = 0; i < SignalTable::kSlots; ++i)
      form->DataPage.ListBox.Add("M USER 99 DATA x " + std::to_string(form->Signals.Store("0102FF")));
  }
};

struct Refusal {
  const char* name;
  int kind;  // 0 data send, 1 code send, 2 save only
  // True makes the test put a signal in the working buffer before the click.
  bool signal;
  std::string maker, comment, code;
  std::string box;  // UTF-8
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal;
// without it a failing row is printed as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test. TestWithParam would bring that base in a second
// time, so only the parameter interface is added.
class SettingRefusedTest : public RegistrationTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SettingRefusedTest, ShowsItsBoxAndChangesNothing) {
  const Refusal& c = GetParam();
  if (c.signal) HaveSignal("0102FF");
  Setting(c.kind, c.maker, c.comment, c.code);
  // An assertion that stops the test, because boxes[0] is read next.
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, c.box);
  EXPECT_EQ(platform.boxes[0].caption, "設定");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::Ok);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  // Holds for the rows with a signal as well: the signal waits in the working buffer and takes a
  // slot only when an entry is made.
  EXPECT_EQ(form->Signals.SlotCount(), 0);
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData);
  EXPECT_EQ(form->RegistryModified, 0);
  // The refused text stays in the box as it was given, control bytes included, so "x\ny" is still
  // "x\ny".
  EXPECT_EQ(U8(form->DataPage.Comment.Text()), c.comment);
}

// The row with 250 digits makes the line "M USER 99 CODE c " of 17 bytes plus the code, 267 in all
// and so over 255, though maker and comment are short. The rows with 11 letters are one byte over
// their limit of 10. The name of a row becomes part of the test name, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SettingRefusedTest,
    ::testing::Values(
        Refusal{"DataSendWithoutData", 0, false, "M", "", "", "データが受信されていません"},
        Refusal{"CodeSendWithoutCode", 1, false, "M", "", "", "送信コードが入力されていません"},
        Refusal{"CodeSendWithASpace", 1, false, "M", "", "12 *", "コードに空白は使えません"},
        Refusal{"NoMaker", 0, true, "", "", "", "メーカーが指定されていません"},
        Refusal{"SaveOnlyWithNothing", 2, false, "M", "c", "", "データを受信するかコードを設定して下さい"},
        Refusal{"SaveOnlyWithoutComment", 2, true, "M", "", "", "ユーザ部は必ず入力して下さい"},
        Refusal{"SaveOnlyCodeWithASpace", 2, false, "M", "c", "1 2", "コードに空白は使えません"},
        // Only a handler sets texts past the boxes' limits (an entry shown from a hand-made file).
        Refusal{"LineLongerThan255", 2, false, "M", "c", std::string(250, '1'), "メーカー名かコメントが長すぎます"},
        Refusal{"MakerOverTheBoxLimit", 2, true, std::string(11, 'm'), "c", "", "メーカー名は10バイト迄です"},
        Refusal{"CommentOverTheEditLimit", 2, true, "M", std::string(11, 'c'), "", "コメントは10バイト迄です"},
        // A control byte makes a line the registry file does not read back
        // (a Ctrl-Z ends the file for the reader, the entries after it lost).
        Refusal{"MakerWithATab", 0, true, "A\tB", "", "", "メーカー名に制御文字は使えません"},
        Refusal{"MakerWithCtrlZ", 2, true, "A\x1a", "c", "", "メーカー名に制御文字は使えません"},
        Refusal{"MakerWithStartOfHeading", 1, false, "\x01M", "", "12*", "メーカー名に制御文字は使えません"},
        Refusal{"CommentWithALineFeed", 2, true, "M", "x\ny", "", "コメントに制御文字は使えません"},
        Refusal{"CommentWithACarriageReturn", 0, true, "M", "a\rb", "", "コメントに制御文字は使えません"},
        Refusal{"CommentWithDelete", 1, false, "M", "x\x7f", "12*", "コメントに制御文字は使えません"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrationTest, DataOrCodeSendWaitsForTheNextPress) {
  for (int kind : {0, 1}) {
    form->TabbedNotebook1.SetPage(kPageData);
    // Both kinds get a signal and a code, so what differs between the passes is the kind alone.
    HaveSignal("0102FF");
    Setting(kind, Sjis("a b"), "", "05#");
    EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageOperation);
    EXPECT_EQ(Status(), "登録するボタンを押して下さい");
    EXPECT_EQ(form->RegisterMode, 1);
    // The words of an entry are separated by spaces, so a space inside the maker would add a
    // seventh word; it becomes an underscore.
    EXPECT_EQ(form->DataPage.MakerBox.Text(), "a_b");
    EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  }
  EXPECT_TRUE(platform.boxes.empty());
}

// The same call is made twice with a code given both times. With a signal present the DATA entry
// wins and the code is ignored; without one the code is stored.
TEST_F(RegistrationTest, SaveOnlyStoresTheSignalWhenThereIsOneElseTheCode) {
  HaveSignal("0A0BFF");
  // The maker is chosen on the operation page beforehand, in its underscore form, so that the
  // caption check below would notice a caption wrongly given to Ext1.
  form->OperationPage.ComboExt.SetText("a_b");
  Setting(2, "a b", "x y", "12*");
  // The final 0 is the slot, the first one of an empty table.
  EXPECT_EQ(Lines(), std::vector<std::string>{"a_b USER 99 DATA x_y 0"});
  EXPECT_EQ(form->Signals.Text(0), "0A0BFF");
  EXPECT_EQ(form->DataPage.MakerBox.Text(), "a_b");
  EXPECT_EQ(form->DataPage.Comment.Text(), "x_y");
  EXPECT_EQ(Status(), "データを保存しました");
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "1件");
  EXPECT_EQ(form->RegistryModified, 1);
  EXPECT_EQ(form->OperationPage.ComboExt.Items(), std::vector<std::string>{"a_b"});
  EXPECT_EQ(form->DataPage.MakerBox.Items(), std::vector<std::string>{"a_b"});
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "") << "a save-only entry gives no caption";
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData);

  // The caption is all that changes between the two calls, and it is enough to make the second one
  // store the code.
  form->DataPage.SettingData.SetCaption(Sjis("データ無"));
  Setting(2, "a b", "x y", "12*");
  // The lines are expected in text order, not in order of adding: CODE comes before DATA although
  // it was stored later.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a_b USER 99 CODE x_y 12*", "a_b USER 99 DATA x_y 0"}));
  // A CODE line carries its code in the line itself and takes no slot.
  EXPECT_EQ(form->Signals.SlotCount(), 1);
  // Clicking the line shows it: it splits into six words.
  form->DataPage.ListBox.SetItemIndex(0);
  Click(&TDataPage::DataDisp);
  EXPECT_EQ(form->DataPage.SettingId.ItemIndex(), 2);
  EXPECT_EQ(form->DataPage.SettingCode.Text(), "12*");
}

TEST_F(RegistrationTest, PressRegistersACodeWithTheDataPageMaker) {
  // A different maker on the operation page shows which box the entry takes its maker from.
  form->OperationPage.ComboTv.SetText("Other");
  Setting(1, "A B", "", "05#");
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.VolUp); });
  // The button supplies "TV2 2", the data page the rest. The empty comment is stored as "None",
  // which keeps the line at six words.
  EXPECT_EQ(Lines(), std::vector<std::string>{"A_B TV2 2 CODE None 05#"});
  EXPECT_EQ(form->DataPage.MakerBox.Text(), "A_B");
  EXPECT_EQ(form->DataPage.Comment.Text(), "None");
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData);
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(Status(), "データを設定しました");
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "1件");
  EXPECT_EQ(form->OperationPage.ComboTv.Items(), std::vector<std::string>{"A_B"});
  EXPECT_EQ(form->RegistryModified, 1);
  EXPECT_EQ(platform.port.written, "") << "a registering press sends nothing";
}

TEST_F(RegistrationTest, PressRegistersTheSignalInTheLowestFreeSlot) {
  // The two Store calls take slots 0 and 1. Slot 0 is then freed together with its line, leaving a
  // gap below a slot in use.
  form->DataPage.ListBox.Add("M TV2 1 DATA None " + std::to_string(form->Signals.Store("0101FF")));
  form->DataPage.ListBox.Add("M TV2 2 DATA None " + std::to_string(form->Signals.Store("0202FF")));
  form->Signals.Free(0);
  form->DataPage.ListBox.Delete(0);
  form->OperationPage.ComboExt.SetText("M");
  HaveSignal("0A0BFF");
  Setting(0, "M", "Light", "");
  form->Dispatch([&] { form->OperationPage.ExtClick(&form->OperationPage.Ext3); });
  // The new signal goes into the gap at 0, not behind slot 1, and the older line keeps its number.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"M TV2 2 DATA None 1", "M USER 3 DATA Light 0"}));
  EXPECT_EQ(form->Signals.Text(0), "0A0BFF");
  EXPECT_EQ(form->OperationPage.Ext3.Caption(), "Light");
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "2件");

  // Then saved and read back, the press sends the same signal.
  const std::string file = dir.File("registry.txt");
  form->WriteRegistry(file);
  form->ReadRegistry(file);
  // Registering ended the mode, so this press of the same button looks up the entry and sends it.
  form->Dispatch([&] { form->OperationPage.ExtClick(&form->OperationPage.Ext3); });
  EXPECT_EQ(Finish(), "QU990A0BFF99#Q");
}

// The press reads the data page's texts anew: a control byte that came into
// them after the mode began (set through the accessibility interface, say)
// is refused there, on the status line, and no entry is made.
TEST_F(RegistrationTest, APressRefusesAControlByteThatCameAfterTheModeBegan) {
  const struct {
    const char* name;
    std::string maker, comment, status;
  } cases[] = {
      {"tab in the maker", "A\tB", "c", "メーカー名に制御文字は使えません"},
      {"Ctrl-Z in the maker", "M\x1a", "c", "メーカー名に制御文字は使えません"},
      {"line feed in the comment", "M", "x\ny", "コメントに制御文字は使えません"},
      {"0x01 in the comment", "M", "\x01", "コメントに制御文字は使えません"},
      {"delete in the comment", "M", "x\x7f", "コメントに制御文字は使えません"},
  };
  for (const auto& c : cases) {
    // Both kinds pass through the press, one on its way to a slot and one to a code line.
    for (int kind : {0, 1}) {
      form->TabbedNotebook1.SetPage(kPageData);
      HaveSignal("0A0BFF");
      Setting(kind, "M", "c", "05#");
      // Shows that SettingClick accepted the first texts, so the refusal below can only come from
      // the press.
      ASSERT_EQ(form->RegisterMode, 1) << c.name;
      form->DataPage.MakerBox.SetText(c.maker);
      form->DataPage.Comment.SetText(c.comment);
      // The counter runs on through all ten passes, so each one compares with its own start.
      const int beeps = platform.beeps;
      form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.VolUp); });
      EXPECT_EQ(Status(), c.status) << c.name;
      EXPECT_EQ(platform.beeps, beeps + 1) << c.name;
      EXPECT_EQ(form->DataPage.ListBox.Count(), 0) << c.name;
      // The texts have to be checked before the signal is stored; otherwise a refusal would leave
      // a slot in use with no line that names it.
      EXPECT_EQ(form->Signals.SlotCount(), 0) << c.name << ": no slot taken";
      EXPECT_EQ(form->RegistryModified, 0) << c.name;
      EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData) << c.name;
    }
  }
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(RegistrationTest, UserButtonWithoutCommentKeepsTheModeUntilTheOperationPageIsLeft) {
  HaveSignal("0A0BFF");
  form->OperationPage.ComboExt.SetText("M");
  // An entry already stands on the button: the refused press must not replace it, and the last
  // press needs something to send.
  form->DataPage.ListBox.Add("M USER 1 CODE c 01*");
  // The empty comment is accepted here because the button is not known yet. A TV button would
  // store it as "None"; a user button needs a real one.
  Setting(0, "M", "", "");
  form->Dispatch([&] { form->OperationPage.ExtClick(&form->OperationPage.Ext1); });
  EXPECT_EQ(Status(), "ユーザに登録するにはコメントを入力して下さい");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(form->TabbedNotebook1.PageIndex(), kPageData);
  EXPECT_EQ(form->RegisterMode, 1);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
  EXPECT_EQ(form->RegistryModified, 0);
  // Back on the operation page the mode has ended: the press sends.
  form->TabbedNotebook1.SetPage(kPageOperation);
  EXPECT_EQ(form->RegisterMode, 0);
  form->Dispatch([&] { form->OperationPage.ExtClick(&form->OperationPage.Ext1); });
  // The code of the old entry goes out, not the signal that was waiting to be registered.
  EXPECT_EQ(Finish(), "Q01*Q");
}

TEST_F(RegistrationTest, ThroughAnotherPageAndBackTheNextPressSends) {
  form->OperationPage.ComboTv.SetText("M");
  form->DataPage.ListBox.Add("M TV2 1 CODE None 01*");
  Setting(1, "M", "", "05#");
  form->TabbedNotebook1.SetPage(kPageTimer);
  EXPECT_EQ(form->RegisterMode, 1) << "leaving the operation page keeps the mode";
  form->TabbedNotebook1.SetPage(kPageOperation);
  // Coming back to the operation page ends the mode. SettingClick turns to the same page and still
  // leaves the mode at 1, so the two must not be treated alike.
  EXPECT_EQ(form->RegisterMode, 0);
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  EXPECT_EQ(Finish(), "Q01*Q");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
}

TEST_F(RegistrationTest, ThreeHundredSlotsFullRefusesUntilOneIsDeleted) {
  FillSlots();
  HaveSignal("0A0BFF");
  Setting(2, "M", "c", "");
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "最大登録数をオーバーしています");
  EXPECT_EQ(platform.boxes[0].caption, "エラー");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 300);

  Setting(0, "M", "c", "");
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  // The click and the press together add just one box to the first.
  EXPECT_EQ(platform.boxes.size(), 2u);
  // Unlike a missing user comment, a full table ends the mode.
  EXPECT_EQ(form->RegisterMode, 0) << "the press was taken";
  EXPECT_EQ(form->DataPage.ListBox.Count(), 300);
  EXPECT_EQ(form->RegistryModified, 0);

  // Deleting the entry of slot 7 frees it for the next registration.
  int index = 0;
  while (form->DataPage.ListBox.Item(index) != "M USER 99 DATA x 7") ++index;
  // The line is searched by its text because list order need not be slot order: as text, "x 10"
  // comes before "x 7". Selection and current line are set separately, so both are put on it.
  form->DataPage.ListBox.SetSelected(index, true);
  form->DataPage.ListBox.SetItemIndex(index);
  Click(&TDataPage::DelDataClick);
  Setting(2, "M", "c", "");
  // The deletion left 299 lines and the new entry makes 300 again. Slot 7 was the only free one,
  // so the signal must be there.
  EXPECT_EQ(form->DataPage.ListBox.Count(), 300);
  EXPECT_EQ(form->Signals.Text(7), "0A0BFF");
  EXPECT_EQ(form->Signals.SlotCount(), 300);
}

// Save only can store either a signal or a code, so it shows both controls.
TEST_F(RegistrationTest, IdChangeShowsWhatTheKindUses) {
  const struct {
    int kind;
    bool data, code;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const auto& c : cases) {
    form->DataPage.SettingId.SetItemIndex(c.kind);
    Click(&TDataPage::IdChange);
    EXPECT_EQ(form->DataPage.SettingData.Visible(), c.data) << c.kind;
    EXPECT_EQ(form->DataPage.SettingCode.Visible(), c.code) << c.kind;
  }
}

TEST_F(RegistrationTest, SettingCodeHintShowsTheRegistryCommentOfTheCode) {
  // The comment "None" does not count as one, so "10*" is answered by the second line.
  form->DataPage.ListBox.Add("A TV2 1 CODE None 10*");
  form->DataPage.ListBox.Add("B TV2 1 CODE Power 10*");
  form->DataPage.ListBox.Add("C VTR2 1 CODE Play 05#");
  // The code must match whole: "10" lacks the mark, "10*0" has a character too many, and both
  // clear the status line.
  const struct {
    const char* code;
    const char* status;
  } cases[] = {{"10*", "B TV2 Power"}, {"05#", "C VTR2 Play"}, {"10", ""}, {"10x", ""},
               {"11*", ""},            {"10*0", ""}};
  for (const auto& c : cases) {
    // An old text is set each time, so an expected empty status proves that the line was cleared.
    form->MsgOut.SetCaption("old");
    form->DataPage.SettingCode.SetText(c.code);
    Click(&TDataPage::SettingCodeHint);
    EXPECT_EQ(Status(), c.status) << c.code;
  }
  // A key that is neither ROM nor RAM leaves the status line alone.
  form->MsgOut.SetCaption("old");
  EXPECT_EQ(form->DevicePage.ShowCodeComment("10XYZ"), "");
  EXPECT_EQ(Status(), "old");
}

}  // namespace
}  // namespace zecon::test
