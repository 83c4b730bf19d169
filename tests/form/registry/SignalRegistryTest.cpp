// SPDX-License-Identifier: GPL-3.0-or-later
// The registry operations of the form: clearing, maker lists, the signal data
// table behind DATA entries, user captions and the order of ListBox.
#include <gtest/gtest.h>

#include "core/registry/SignalRegistry.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using Items = std::vector<std::string>;

// Fixture for the list, maker and caption tests. AddLines passes lines to ListBox.Add one at a
// time in the order given, so the order a test reads back is the one the list itself makes, not
// the order of the input.
class RegistryTest : public FormTest {
 protected:
  void AddLines(const Items& lines) {
    for (const auto& l : lines) form->DataPage.ListBox.Add(l);
  }
  // The captions come back in button order, so element n-1 belongs to USER button n. The
  // six-element lists in CaptionCase depend on that.
  Items Captions() {
    Items out;
    for (TButton* b : {&form->OperationPage.Ext1, &form->OperationPage.Ext2, &form->OperationPage.Ext3, &form->OperationPage.Ext4, &form->OperationPage.Ext5, &form->OperationPage.Ext6})
      out.push_back(b->Caption());
    return out;
  }
};

// Byte order is enough to get this result. A space (20) sorts before '0' (30), so the "M TV1 1 "
// lines end before "M TV1 10" begins, and the C of CODE comes before the D of DATA.
TEST_F(RegistryTest, ListKeepsButtonLinesTogetherWithCodeBeforeData) {
  AddLines({"M TV1 10 CODE None 10*", "M TV1 1 DATA x 0", "M TV1 2 CODE None 02*",
            "M TV1 1 CODE None 01*", "M TV1 1 DATA y 1", "L TV1 1 CODE None 05*"});
  EXPECT_EQ(form->DataPage.ListBox.Items(), (Items{"L TV1 1 CODE None 05*", "M TV1 1 CODE None 01*",
                                          "M TV1 1 DATA x 0", "M TV1 1 DATA y 1",
                                          "M TV1 10 CODE None 10*", "M TV1 2 CODE None 02*"}));
}

// Lines whose first five words are equal go by their slot number as a
// number; everything else stays in byte order.
TEST_F(RegistryTest, LinesOfEqualFirstFiveWordsGoBySlotNumber) {
  // Byte order would put slot 10 before slot 9, since '1' is less than '9'; as numbers 9 comes
  // first. 09 and 9 are equal as numbers, and then the bytes decide. 10* and 9* are no plain
  // numbers, so those CODE lines stay in byte order. 2a is no number either and ends up behind
  // 100. The line without a sixth word goes before slot 0.
  AddLines({"M TV1 1 DATA x 10", "M TV1 1 DATA x 9", "M TV1 1 DATA x 100", "M TV1 1 DATA w 20",
            "M TV1 1 DATA x 09", "M TV1 1 CODE None 10*", "M TV1 1 CODE None 9*",
            "M TV1 1 DATA x 2a", "M TV1 1 DATA x 0", "M TV1 10 DATA x 1", "M TV1 1 DATA x"});
  EXPECT_EQ(form->DataPage.ListBox.Items(),
            (Items{"M TV1 1 CODE None 10*", "M TV1 1 CODE None 9*", "M TV1 1 DATA w 20",
                   "M TV1 1 DATA x", "M TV1 1 DATA x 0", "M TV1 1 DATA x 09", "M TV1 1 DATA x 9",
                   "M TV1 1 DATA x 10", "M TV1 1 DATA x 100", "M TV1 1 DATA x 2a",
                   "M TV1 10 DATA x 1"}));
}

TEST_F(RegistryTest, ClearRegistryEmptiesListsAndSlotsOnly) {
  AddLines({"M TV1 1 DATA x 0"});
  // The first Store on an empty table takes slot 0, the slot that the InUse check below asks
  // about.
  form->Signals.Store("0A0B");
  // Each box gets both an item and a text, because the clear treats them differently: the items
  // go, the text the user sees stays.
  for (TComboBox* c : {&form->OperationPage.ComboTv, &form->OperationPage.ComboVtr, &form->OperationPage.ComboExt, &form->DataPage.MakerBox}) {
    c->Add("M");
    c->SetText("M");
  }
  form->DataPage.Comment.SetText("c");
  form->DataPage.Total.SetCaption(Sjis("1件"));
  form->OperationPage.Ext1.SetCaption("x");
  form->RegistryModified = 1;

  form->ClearRegistry();

  // List and slots have to be emptied together. A DATA line refers to its signal by slot number
  // only, so a line left behind would point to a free slot, or later to another signal.
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(form->Signals.SlotCount(), 0);
  EXPECT_FALSE(form->Signals.InUse(0));
  for (TComboBox* c : {&form->OperationPage.ComboTv, &form->OperationPage.ComboVtr, &form->OperationPage.ComboExt, &form->DataPage.MakerBox}) {
    EXPECT_EQ(c->Count(), 0) << c->Name();
    EXPECT_EQ(c->Text(), "M") << c->Name();
  }
  // The clear leaves the comment, the count, the button captions and the modified flag as they
  // were. A caller that wants these to follow the emptied list has to update them itself.
  EXPECT_EQ(form->DataPage.Comment.Text(), "c");
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "1件");
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "x");
  EXPECT_EQ(form->RegistryModified, 1);
}

// The makers in makerBox are loaded into both MakerBox and ComboTv before the call, so wantTv
// holds them even in cases of another category. ComboVtr and ComboExt start empty.
struct AddMakerCase {
  const char* name;
  Items makerBox;           // before
  std::string maker, category;
  Items wantMakerBox;
  Items wantTv, wantVtr, wantExt;
};

void PrintTo(const AddMakerCase& c, std::ostream* os) { *os << c.name; }

class AddMakerTest : public RegistryTest, public ::testing::WithParamInterface<AddMakerCase> {};

// Each box is checked for the maker separately. In the Vtr case MakerBox already has ABC and takes
// nothing, while the empty ComboVtr takes "abc" in the spelling given.
TEST_P(AddMakerTest, ListsTheMakerOnceIgnoringAsciiCase) {
  const AddMakerCase& c = GetParam();
  for (const auto& m : c.makerBox) {
    form->DataPage.MakerBox.Add(m);
    form->OperationPage.ComboTv.Add(m);
  }
  form->AddMaker(c.maker, c.category);
  EXPECT_EQ(form->DataPage.MakerBox.Items(), c.wantMakerBox);
  EXPECT_EQ(form->OperationPage.ComboTv.Items(), c.wantTv);
  EXPECT_EQ(form->OperationPage.ComboVtr.Items(), c.wantVtr);
  EXPECT_EQ(form->OperationPage.ComboExt.Items(), c.wantExt);
}

// TV1 and TV2 lead to ComboTv, VTR1 and VTR2 to ComboVtr, USER to ComboExt. Another word, "user"
// in small letters included, reaches MakerBox only. In the sorted case the bytes decide: A (41), B
// (42), a (61).
INSTANTIATE_TEST_SUITE_P(
    Makers, AddMakerTest,
    ::testing::Values(
        AddMakerCase{"CaseIgnored", {"ABC"}, "abc", "TV1", {"ABC"}, {"ABC"}, {}, {}},
        AddMakerCase{"NewTvMaker", {}, "Sony", "TV2", {"Sony"}, {"Sony"}, {}, {}},
        AddMakerCase{"Vtr", {"ABC"}, "abc", "VTR1", {"ABC"}, {"ABC"}, {"abc"}, {}},
        AddMakerCase{"Vtr2", {}, "V", "VTR2", {"V"}, {}, {"V"}, {}},
        AddMakerCase{"User", {}, "U", "USER", {"U"}, {}, {}, {"U"}},
        AddMakerCase{"CategoryCaseCounts", {}, "U", "user", {"U"}, {}, {}, {}},
        AddMakerCase{"OtherCategoryMakerBoxOnly", {}, "X", "RADIO", {"X"}, {}, {}, {}},
        // Only ASCII letters fold: full-width A (82 60) and a (82 81) differ.
        AddMakerCase{"WideLettersDiffer", {"\x82\x60"}, "\x82\x81", "TV1",
                     {"\x82\x60", "\x82\x81"}, {"\x82\x60", "\x82\x81"}, {}, {}},
        AddMakerCase{"SortedInByteOrder", {"B", "a"}, "A_", "TV1", {"A_", "B", "a"},
                     {"A_", "B", "a"}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// In Shift-JIS a trail byte is never below 40, so a byte 20 is a space even right after a lead
// byte such as 82, and it is replaced.
TEST(SpacesToUnderscores, ReplacesAsciiSpacesOnly) {
  EXPECT_EQ(SpacesToUnderscores("A B  C "), "A_B__C_");
  EXPECT_EQ(SpacesToUnderscores(""), "");
  // A full-width space (81 40) and the trail bytes of double-byte characters stay.
  EXPECT_EQ(SpacesToUnderscores("\x81\x40\x82\x20x"), "\x81\x40\x82_x");
}

TEST_F(RegistryTest, TheThreeHundredFirstSignalIsRefusedWithTheTableFullBox) {
  // Slots are handed out from 0 upwards, so after this loop 0 to 299 are all taken.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(form->Signals.Store("0A"), i);
  // A registration that finds the table full (保存のみ of the working signal).
  form->DataPage.SettingId.SetItemIndex(2);
  // The registration gets a maker, a comment and a working signal, so that the full table is what
  // stops it.
  form->DataPage.MakerBox.SetText("M");
  form->DataPage.Comment.SetText("c");
  form->DataPage.WorkingSignal.Set("0B");
  form->DataPage.SettingData.SetCaption(Sjis("データ有"));
  form->Dispatch([&] { form->DataPage.SettingClick(); });
  // A registration that gets no slot must add no line either, or the list would hold a DATA entry
  // without a signal.
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "最大登録数をオーバーしています");
  EXPECT_EQ(platform.boxes[0].caption, "エラー");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::Ok);
  // With all the other slots taken, the one just freed is the only place for the next signal. Its
  // number is used again, and no second box appears.
  form->Signals.Free(42);
  EXPECT_EQ(form->Signals.Store("0C"), 42);
  EXPECT_EQ(form->Signals.Text(42), "0C");
  EXPECT_EQ(platform.boxes.size(), 1u);
}

// Until the first refresh the label shows its initial heading, not a count. What is counted is
// lines, so a button with both a CODE and a DATA line would count twice.
TEST_F(RegistryTest, RefreshTotalCountsLines) {
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "件数");
  form->DataPage.RefreshTotal();
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "0件");
  AddLines({"M TV1 1 CODE None 01*", "M TV1 2 CODE None 02*"});
  form->DataPage.RefreshTotal();
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "2件");
}

struct CaptionCase {
  const char* name;
  Items lines;
  std::string userMaker;
  Items captions;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class CaptionTest : public RegistryTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, ShowTheFirstUserEntryOfEachButton) {
  const CaptionCase& c = GetParam();
  // No case expects a caption on Ext4, so each of them also proves that a change of user maker
  // blanks the buttons that have no entry.
  form->OperationPage.Ext4.SetCaption("stale");
  AddLines(c.lines);
  form->OperationPage.ComboExt.SetText(c.userMaker);
  form->OperationPage.UserChange();
  EXPECT_EQ(Captions(), c.captions);
}

// CODE wins in button 2 though its line is added last, because the list sorts it before DATA and
// the first entry counts. "U USER 1 CODE One 12 3" has seven words and ends the reading: its own
// button and those after it stay blank, those before it keep their captions. The maker must match
// as a whole word in exact case, so U_, UU and u give U nothing. "U X USER 1 CODE One" does have
// six words, but its second is X, not USER.
INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionTest,
    ::testing::Values(
        CaptionCase{"Basic",
                    {"U USER 1 CODE One 01*", "U USER 6 DATA Six 0", "U TV2 2 CODE Tv 02*"},
                    "U",
                    {"One", "", "", "", "", "Six"}},
        CaptionCase{"CodeWinsOverData",
                    {"U USER 2 DATA Data 0", "U USER 2 CODE Code 01*"},
                    "U",
                    {"", "Code", "", "", "", ""}},
        CaptionCase{"SaveOnlyAndOtherNumbersGiveNone",
                    {"U USER 99 DATA Keep 0", "U USER 7 CODE Seven 01*", "U USER 0 CODE Z 01*"},
                    "U",
                    {"", "", "", "", "", ""}},
        CaptionCase{"OtherMakerOrCase",
                    {"u USER 1 CODE Lower 01*", "V USER 2 CODE Other 01*"},
                    "U",
                    {"", "", "", "", "", ""}},
        CaptionCase{"StopsAtALineOfSevenWords",
                    {"U USER 1 CODE One 12 3", "U USER 2 CODE Two 01*"},
                    "U",
                    {"", "", "", "", "", ""}},
        CaptionCase{"LinesBeforeTheStopCount",
                    {"U USER 1 CODE One 01*", "U USER 2 CODE Two 12 3", "U USER 3 CODE Three 01*"},
                    "U",
                    {"One", "", "", "", "", ""}},
        CaptionCase{"NonNumberOfAnotherMakerIsNotRead",
                    {"V USER x CODE X 01*", "W USER 5 CODE Five 01*"},
                    "W",
                    {"", "", "", "", "Five", ""}},
        CaptionCase{"EmptyUserMaker", {"U USER 1 CODE One 01*"}, "", {"", "", "", "", "", ""}},
        // Only the user maker's USER lines are looked at: a line of another
        // maker that does not split into six words stops nothing.
        CaptionCase{"OtherMakersLinesAreNotLookedAt",
                    {"A USER 1 CODE One 12 3", "U TV1 1 CODE t 1 2", "U USER 2 CODE Two 01*"},
                    "U",
                    {"", "Two", "", "", "", ""}},
        CaptionCase{"NeighbouringMakers",
                    {"T USER 1 CODE t 01*", "U TV2 1 CODE Tv 02*", "U USER 1 CODE One 01*",
                     "U USER 3 DATA Three 0", "U_ USER 2 CODE u 01*", "UU USER 4 CODE uu 01*",
                     "u USER 5 CODE lower 01*", "V USER 6 CODE v 01*"},
                    "U",
                    {"One", "", "Three", "", "", ""}},
        CaptionCase{"MakerWithASpaceHasNoLines", {"U X USER 1 CODE One"}, "U X", {"", "", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, NonNumberButtonOfTheUserMakerIsAConversionError) {
  // '1' (31) sorts before 'x' (78), so the good line is read first and the bad one second.
  AddLines({"U USER 1 CODE One 01*", "U USER x CODE X 01*"});
  form->OperationPage.ComboExt.SetText("U");
  // The error leaves SetUserCaptions as an exception, and Dispatch passes its message on to the
  // platform. Captions are set line by line and are not taken back.
  form->Dispatch([&] { form->OperationPage.SetUserCaptions(); });
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], "'x' は整数ではありません");
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "One");  // set before the line that failed
}

}  // namespace
}  // namespace zecon::test
