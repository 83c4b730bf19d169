// SPDX-License-Identifier: GPL-3.0-or-later
// The panels' table: the picture a button shows in place of its caption (a
// picture the window has) and the name a client of the service sees it by.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/remote/PanelCaptions.h"
#include "core/texts/DayWords.h"

namespace zecon {
namespace {

TEST(PanelTableTest, PicturesAreTheWindowsAndOnlyWherePicturesStand) {
  const struct {
    const char* category;
    int number;
    const char* picture;
  } cases[] = {
      {"TV1", 14, "TvChUp"}, {"TV1", 15, "TvChDown"}, {"VTR1", 14, "TvChUp"}, {"VTR2", 2, "REW"},
      {"VTR2", 3, "Play"},   {"VTR2", 4, "FF"},       {"VTR2", 5, "Rec"},     {"VTR2", 6, "Stop"},
      {"VTR2", 7, "Pause"},  {"TV1", 13, ""},         {"TV2", 1, ""},         {"VTR2", 1, ""},
      {"VTR2", 8, ""},       {"USER", 1, ""},         {"TV3", 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PanelPicture(c.category, c.number), c.picture) << c.category << " " << c.number;
    if (*c.picture == '\0') continue;
    // The window's resource of that name, and its disabled look.
    for (const char* suffix : {".svg", "-disabled.svg"}) {
      const std::filesystem::path path =
          std::filesystem::path(__FILE__).parent_path() / "../../../resources" / (std::string(c.picture) + suffix);
      EXPECT_TRUE(std::ifstream(path).good()) << path;
    }
  }
}

TEST(PanelTableTest, AClientSeesAButtonByItsCategoryAndNumber) {
  EXPECT_EQ(PanelButtonName("TV2", 1), "TV2_1");
  EXPECT_EQ(PanelButtonName("USER", 3), "USER_3");
  EXPECT_EQ(PanelButtonName("TV1", 15), "TV1_15");
  EXPECT_EQ(PanelButtonName("TV2", 5), "") << "the panel lacks it";
  EXPECT_EQ(PanelButtonName("USER", 99), "") << "the save-only number is no button";
  EXPECT_EQ(PanelButtonName("TV3", 1), "");
}

TEST(DayTableTest, TheWordsOfTheListAreTheTablesAndOnlyTheirDaysHaveCodes) {
  ASSERT_EQ(kDayWords.size(), kDayTable.size());
  for (std::size_t i = 0; i < kDayTable.size(); ++i) EXPECT_EQ(kDayWords[i], kDayTable[i].Word);
  EXPECT_EQ(kDayTable[kSameDay].Word, "当日");
  EXPECT_EQ(kDayTable[kSunday].Word, "日曜");
  EXPECT_EQ(kDayTable[kSunday + 6].Word, "土曜");
  EXPECT_EQ(kDayTable[kMondayToThursday].Word, "月～木");
  EXPECT_EQ(kDayTable[kEveryDay].Word, "毎日");
  EXPECT_EQ(kDayTable[kSameDay].Code, "");
  EXPECT_EQ(kDayTable[kEveryDay].Code, "");
}

}  // namespace
}  // namespace zecon
