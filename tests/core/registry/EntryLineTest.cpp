// SPDX-License-Identifier: GPL-3.0-or-later
// The words of an entry line by position, and the buttons each panel has.
#include <gtest/gtest.h>

#include "core/files/Errors.h"
#include "core/registry/SignalRegistry.h"

namespace zecon {
namespace {

TEST(EntryLineTest, TakesKindPayloadAndKeyByPosition) {
  const struct {
    const char* line;
    const char* kind;
    const char* payload;
    const char* key;
    bool six;
  } cases[] = {
      {"SONY TV2 1 CODE Power 10*", "CODE", "10*", "SONY TV2 1 ", true},
      // A maker or comment holding the letters of a kind changes nothing.
      {"DATA TV2 1 CODE DATA 10*", "CODE", "10*", "DATA TV2 1 ", true},
      // A code typed with a space: seven words, kind and payload still by position.
      {"M TV2 1 CODE c 1 2", "CODE", "1", "M TV2 1 ", false},
      // Two spaces in a row give an empty word.
      {"M TV2  1 CODE c", "1", "c", "M TV2  ", true},
      {"M TV2 1", "", "", "", false},
  };
  for (const auto& c : cases) {
    const EntryLine entry(c.line);
    EXPECT_EQ(entry.Kind(), c.kind) << c.line;
    EXPECT_EQ(entry.Payload(), c.payload) << c.line;
    EXPECT_EQ(entry.Key(), c.key) << c.line;
    EXPECT_EQ(entry.HasSixWords(), c.six) << c.line;
  }
  EXPECT_EQ(EntryLine("M TV2 1 DATA c 42").Slot(), 42);
  EXPECT_THROW(EntryLine("M TV2 1 DATA c x").Slot(), EConvertError);
}

TEST(EntryLineTest, ThePanelsHaveTheButtonsOfTheOperationPage) {
  EXPECT_TRUE(PanelHasButton("TV2", 4));
  EXPECT_FALSE(PanelHasButton("TV2", 5));
  EXPECT_FALSE(PanelHasButton("TV2", 77));
  EXPECT_TRUE(PanelHasButton("TV1", 15));
  EXPECT_FALSE(PanelHasButton("VTR1", 16));
  EXPECT_TRUE(PanelHasButton("VTR2", 7));
  EXPECT_FALSE(PanelHasButton("VTR2", 0));
  EXPECT_FALSE(PanelHasButton("USER", 99));
  EXPECT_TRUE(IsRegistrableButton("USER", 99));
  EXPECT_FALSE(IsRegistrableButton("TV2", 99));
  EXPECT_FALSE(PanelHasButton("tv2", 1));
}

}  // namespace
}  // namespace zecon
