// SPDX-License-Identifier: GPL-3.0-or-later
// The panels' captions: the window's buttons show those of the table, and a
// caption finds its button in a panel or in the two panels of a group.
#include <gtest/gtest.h>

#include "core/remote/PanelCaptions.h"
#include "support/FormFixture.h"
#include "core/text/Cp932.h"

namespace zecon::test {
namespace {

// Compares the captions shown in the window with the caption table and then looks buttons up by
// caption. Panels are named by category and their buttons are numbered from 1, so the button lists
// here must follow the numbering of the table. The lookup accepts a single category or a group: TV
// and VTR each stand for their own panel plus the channel pad, while the user buttons take their
// captions from an array passed in by the caller.
class PanelCaptions : public FormTest {};

TEST_F(PanelCaptions, TheWindowsButtonsShowTheTablesCaptions) {
  TZeControll& f = *form;
  const std::pair<const char*, std::vector<TButton*>> panels[] = {
      {"TV1", {&f.OperationPage.Ch1, &f.OperationPage.Ch2, &f.OperationPage.Ch3, &f.OperationPage.Ch4, &f.OperationPage.Ch5, &f.OperationPage.Ch6, &f.OperationPage.Ch7, &f.OperationPage.Ch8, &f.OperationPage.Ch9, &f.OperationPage.Ch10, &f.OperationPage.Ch11, &f.OperationPage.Ch12,
               &f.OperationPage.TvVideo, &f.OperationPage.TvChUp, &f.OperationPage.TvChDown}},
      {"TV2", {&f.OperationPage.TvPower, &f.OperationPage.VolUp, &f.OperationPage.VolDown, &f.OperationPage.Mute}},
      {"VTR2", {&f.OperationPage.VtrPower, &f.OperationPage.REW, &f.OperationPage.Play, &f.OperationPage.FF, &f.OperationPage.Rec, &f.OperationPage.Stop, &f.OperationPage.Pause}},
  };
  for (const auto& [category, buttons] : panels) {
    // Fatal, because the loop below indexes the vector up to the table's count.
    ASSERT_EQ(PanelButtonCount(category), static_cast<int>(buttons.size())) << category;
    for (int n = 1; n <= PanelButtonCount(category); ++n) {
      // A button with a picture shows no text, but the table still holds a name for it, as the
      // check after the next one requires.
      const std::string shown = !PanelPicture(category, n).empty() ? std::string() : PanelCaption(category, n);
      EXPECT_EQ(buttons[n - 1]->Caption(), shown) << category << " " << n;
      EXPECT_FALSE(PanelCaption(category, n).empty()) << category << " " << n << ": every button has a name";
    }
    EXPECT_EQ(PanelCaption(category, PanelButtonCount(category) + 1), "") << category << ": no caption past the panel";
  }
  EXPECT_EQ(U8(PanelCaption("TV2", 1)), "電源");
  EXPECT_EQ(U8(PanelCaption("VTR1", 13)), "TV/VIDEO") << "the pad serves the VTR as well";
  EXPECT_EQ(PanelCaption("TV2", 5), "");
  EXPECT_EQ(PanelCaption("USER", 1), "") << "user captions come from the registry";
  // The user panel has a size although the table has no captions for it, so an empty caption does
  // not mean that the button is missing.
  EXPECT_EQ(PanelButtonCount("USER"), 6);
  EXPECT_EQ(PanelButtonCount("TV3"), 0);
}

TEST(ButtonsCaptioned, AGroupSearchesItsPanelAndThePadACategoryOnlyItsOwn) {
  // Holds a duplicate and three empty entries on purpose: "Light" has to find buttons 1 and 3, and
  // an empty caption must find none of the unnamed ones.
  std::array<std::string, kUserButtons> user = {"Light", "", "Light", "Fan", "", ""};
  const struct {
    const char* group;
    const char* caption;  // UTF-8
    std::vector<TPanelButton> found;
  } cases[] = {
      {"TV", "電源", {{"TV2", 1}}},
      {"TV", "１", {{"TV1", 1}}},
      {"TV", "チャンネル＋", {{"TV1", 14}}},
      {"VTR", "電源", {{"VTR2", 1}}},
      {"VTR", "１２", {}},
      {"VTR", "12", {{"VTR1", 12}}},
      {"VTR", "一時停止", {{"VTR2", 7}}},
      {"TV2", "１", {}},
      {"TV1", "MUTE", {}},
      {"TV2", "mute", {}},
      {"USER", "Fan", {{"USER", 4}}},
      {"USER", "Light", {{"USER", 1}, {"USER", 3}}},
      {"USER", "", {}},
      {"TV3", "電源", {}},
  };
  // Captions have to match exactly, including case and character width: the half-width "12" finds
  // button 12 of the VTR's pad, the full-width form finds nothing, and "mute" does not find
  // "MUTE". An unknown group such as "TV3" gives an empty result.
  for (const auto& c : cases)
    EXPECT_EQ(ButtonsCaptioned(c.group, Sjis(c.caption), user), c.found) << c.group << " " << c.caption;
}

}  // namespace
}  // namespace zecon::test
