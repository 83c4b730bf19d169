// SPDX-License-Identifier: GPL-3.0-or-later
// The timer list's context menu: the schedule saved to a timer file and
// loaded from one in the format of zecon-cli timer get/put, and a line given
// another time and day in place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "form/shell/Menu.h"
#include "support/FormFixture.h"
#include "core/timer/TimerFile.h"

namespace zecon::test {
namespace {

class TimerListMenuTest : public FormTest {
 protected:
  void Fill(std::initializer_list<const char*> utf8) {
    for (const char* line : utf8) form->TimerPage.ListTimer.Add(Sjis(line));
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const std::string& line : form->TimerPage.ListTimer.Items()) out.push_back(U8(line));
    return out;
  }
  std::string FileText(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(name, std::ios::binary) << bytes;
  }
};

TEST_F(TimerListMenuTest, SavedScheduleIsTheFileOfTimerGetAndLoadsBackInOrder) {
  Fill({"07:30 10ROM 毎週日曜", "06:00 02RAM 毎日", "21:00 05RAM 当日"});
  const std::string file = dir.File("schedule.txt");
  platform.saveFiles = {file};
  ASSERT_TRUE(ClickMenuItem(*form, "KT1"));
  EXPECT_EQ(FileText(file), TimerFileText(form->TimerPage.ListTimer.Items()));
  EXPECT_EQ(FileText(file), "07:30 10ROM 毎週日曜\n06:00 02RAM 毎日\n21:00 05RAM 当日\n");

  form->TimerPage.ListTimer.Clear();
  Fill({"12:00 01ROM 月曜"});
  platform.openFiles = {file};
  ASSERT_TRUE(ClickMenuItem(*form, "KT2"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"07:30 10ROM 毎週日曜", "06:00 02RAM 毎日", "21:00 05RAM 当日"}));
  EXPECT_EQ(platform.port.written, "") << "loading fills the list only; 転送 sends it";
}

TEST_F(TimerListMenuTest, SavedFileGetsTxtWhenTheUserGaveNoExtension) {
  Fill({"07:30 10ROM 毎週日曜"});
  const std::string text = TimerFileText(form->TimerPage.ListTimer.Items());
  std::filesystem::create_directory(dir.File("week.d"));
  const std::pair<const char*, const char*> cases[] = {
      {"schedule", "schedule.txt"},
      {"week.d/schedule", "week.d/schedule.txt"},  // a dot in a folder's name is no extension
      {"schedule.txt", "schedule.txt"},
      {"schedule.TXT", "schedule.TXT"},
      {"schedule.dat", "schedule.dat"},
  };
  for (const auto& [given, written] : cases) {
    std::filesystem::remove(dir.File(written));
    platform.saveFiles = {dir.File(given)};
    ClickMenuItem(*form, "KT1");
    EXPECT_EQ(FileText(dir.File(written)), text) << given;
    if (std::string(given) != written) {
      EXPECT_FALSE(std::filesystem::exists(dir.File(given))) << given;
    }
  }
  EXPECT_TRUE(platform.boxes.empty()) << "no file stood where the name leads";

  // A file without an extension picked in the dialog is the one written.
  WriteFile(dir.File("plain"), "");
  platform.saveFiles = {dir.File("plain")};
  ClickMenuItem(*form, "KT1");
  EXPECT_EQ(FileText(dir.File("plain")), text);
  EXPECT_FALSE(std::filesystem::exists(dir.File("plain.txt")));
}

// The dialog asked about the name typed; the file the added extension leads
// to is another, and is replaced only when the user says so.
TEST_F(TimerListMenuTest, AFileTheAddedExtensionLeadsToIsReplacedOnlyAfterAsking) {
  Fill({"07:30 10ROM 毎週日曜"});
  const std::string file = dir.File("schedule.txt");
  WriteFile(file, "06:00 02RAM 毎日\n");
  platform.saveFiles = {dir.File("schedule")};
  platform.answers = {TMsgAnswer::No};
  ClickMenuItem(*form, "KT1");
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "schedule.txt は既に存在します。上書きしますか？");
  EXPECT_EQ(platform.boxes[0].caption, "上書き確認");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::YesNo);
  EXPECT_EQ(FileText(file), "06:00 02RAM 毎日\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("schedule")));

  platform.saveFiles = {dir.File("schedule")};
  platform.answers = {TMsgAnswer::Yes};
  ClickMenuItem(*form, "KT1");
  EXPECT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(FileText(file), "07:30 10ROM 毎週日曜\n");
}

TEST_F(TimerListMenuTest, FileWithABadLineIsRefusedByItsNumberAndTheListStays) {
  Fill({"12:00 01ROM 月曜"});
  struct Case {
    const char* name;
    std::string bytes;
    const char* status;
  } cases[] = {
      {"BadDay", "07:30 10ROM 毎週日曜\n07:30 11ROM 毎月\n", "2行目: "},
      {"BadTime", "\n25:00 10ROM 当日\n", "2行目: 時間の入力に誤りがあります"},
      {"Utf16", "\xFF\xFE" "0\0", "UTF-16 のテキストです。UTF-8 で保存して下さい"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File(std::string(c.name) + ".txt");
    WriteFile(file, c.bytes);
    platform.openFiles = {file};
    ClickMenuItem(*form, "KT2");
    EXPECT_EQ(Status().substr(0, std::string(c.status).size()), c.status) << c.name;
    EXPECT_EQ(Shown(), std::vector<std::string>{"12:00 01ROM 月曜"}) << c.name;
  }
  EXPECT_EQ(platform.beeps, 3);

  std::string many;
  for (int i = 0; i < 61; ++i) many += "07:30 10ROM 当日\n";
  WriteFile(dir.File("many.txt"), many);
  platform.openFiles = {dir.File("many.txt")};
  ClickMenuItem(*form, "KT2");
  EXPECT_EQ(Status(), "登録できるのは６０個迄です");
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 1);
}

TEST_F(TimerListMenuTest, CancelledDialogsAndAMissingFileChangeNothing) {
  Fill({"12:00 01ROM 月曜"});
  ClickMenuItem(*form, "KT1");
  ClickMenuItem(*form, "KT2");
  EXPECT_EQ(platform.saveRequests.size(), 1u);
  EXPECT_EQ(platform.openRequests.size(), 1u);
  platform.openFiles = {dir.File("none.txt")};
  ClickMenuItem(*form, "KT2");
  EXPECT_EQ(platform.exceptions.size(), 1u) << "shown as any file error is";
  // A folder where the file should be cannot be written over.
  std::filesystem::create_directory(dir.File("folder"));
  platform.saveFiles = {dir.File("folder")};
  ClickMenuItem(*form, "KT1");
  EXPECT_EQ(platform.exceptions.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
  EXPECT_EQ(Shown(), std::vector<std::string>{"12:00 01ROM 月曜"});
}

TEST_F(TimerListMenuTest, LineChangesTimeAndDayInPlaceKeepingItsCode) {
  Fill({"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜", "21:00 05RAM 当日"});
  form->TimerPage.ListTimer.SetItemIndex(1);
  form->TimerPage.TimerTime.SetText("08:15");
  form->TimerPage.ListWeek.SetItemIndex(9);  // 月～金
  ASSERT_TRUE(ClickMenuItem(*form, "KT3"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"06:00 02RAM 毎日", "08:15 10ROM 月～金", "21:00 05RAM 当日"}));
  EXPECT_EQ(form->TimerPage.ListTimer.ItemIndex(), 1);
}

// So that 時間と曜日を変更 starts from the line: only a change needs typing.
TEST_F(TimerListMenuTest, ChoosingALineGivesTheEasySettingItsTimeAndDay) {
  Fill({"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜", "21:00 05RAM 当日"});
  form->TimerPage.TimerTime.SetText("12:00");
  form->TimerPage.ListWeek.SetItemIndex(0);
  form->TimerPage.ListTimer.SetItemIndex(1);
  form->Dispatch([&] { form->TimerPage.TimerInfoDisp(); });
  EXPECT_EQ(form->TimerPage.TimerTime.Text(), "07:30");
  ASSERT_EQ(form->TimerPage.ListWeek.ItemIndex(), 11);
  EXPECT_EQ(U8(form->TimerPage.ListWeek.Item(11)), "毎週日曜");

  // Changing only the day keeps the line's time.
  form->TimerPage.ListWeek.SetItemIndex(18);  // 毎日
  ASSERT_TRUE(ClickMenuItem(*form, "KT3"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"06:00 02RAM 毎日", "07:30 10ROM 毎日", "21:00 05RAM 当日"}));

  // What a line from the unit does not hold as a time or a day word is left as it was.
  form->TimerPage.ListTimer.Add(Sjis("7:3  10ROM 毎月"));
  form->TimerPage.ListTimer.Add("bad");
  for (int line : {3, 4}) {
    form->TimerPage.ListTimer.SetItemIndex(line);
    form->Dispatch([&] { form->TimerPage.TimerInfoDisp(); });
    EXPECT_EQ(form->TimerPage.TimerTime.Text(), "07:30") << line;
    EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 18) << line;
  }
  form->TimerPage.ListTimer.SetItemIndex(2);
  form->Dispatch([&] { form->TimerPage.TimerInfoDisp(); });
  EXPECT_EQ(form->TimerPage.TimerTime.Text(), "21:00");
  EXPECT_EQ(form->TimerPage.ListWeek.ItemIndex(), 0);
}

// A file is saved (an empty one clears the unit's schedule through timer put)
// and loaded whatever the list holds; a line is changed only where there is one.
TEST_F(TimerListMenuTest, ItemsThatNeedALineAreDisabledOnAnEmptyList) {
  auto enabled = [this] {
    std::vector<std::pair<std::string, bool>> out;
    for (const TMenuItem& item : TimerListMenu()) out.emplace_back(item.Name, form->TimerPage.ListMenuItemEnabled(item));
    return out;
  };
  using Items = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(enabled(), (Items{{"KT1", true}, {"KT2", true}, {"KT3", false}}));
  Fill({"07:30 10ROM 毎週日曜"});
  EXPECT_EQ(enabled(), (Items{{"KT1", true}, {"KT2", true}, {"KT3", true}}));
  form->TimerPage.ListTimer.Clear();
  EXPECT_EQ(enabled(), (Items{{"KT1", true}, {"KT2", true}, {"KT3", false}}));
}

TEST_F(TimerListMenuTest, LineChangeIsRefusedForABadTimeAndWithoutACurrentLine) {
  Fill({"07:30 10ROM 毎週日曜"});
  form->TimerPage.ListWeek.SetItemIndex(0);
  form->TimerPage.TimerTime.SetText("08:15");
  ClickMenuItem(*form, "KT3");  // no current line
  form->TimerPage.ListTimer.SetItemIndex(0);
  for (const char* time : {"", "24:00", "8:15"}) {
    form->TimerPage.TimerTime.SetText(time);
    ClickMenuItem(*form, "KT3");
    EXPECT_NE(Status(), "") << time;
  }
  EXPECT_EQ(Shown(), std::vector<std::string>{"07:30 10ROM 毎週日曜"});
  EXPECT_EQ(platform.beeps, 3);
}

}  // namespace
}  // namespace zecon::test
