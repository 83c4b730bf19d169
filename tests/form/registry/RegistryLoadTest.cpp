// SPDX-License-Identifier: GPL-3.0-or-later
// The registry as a front end without the form loads it: whole, the lines the
// window's list holds; for one button, the same lines, slots and signals that
// the whole load gives that button, so that a send or a transfer of it goes
// out the same.
#include <gtest/gtest.h>

#include <fstream>

#include "core/registry/RegistryLoad.h"
#include "core/registry/SignalRegistry.h"
#include "actions/Press.h"
#include "core/remote/ButtonEntry.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using Items = std::vector<std::string>;

std::string DataLines(const std::string& maker, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += maker + " TV1 1 DATA d" + std::to_string(i) + " 0A" + std::to_string(i % 10) + "1FF\r\n";
  return out;
}

struct LoadCase {
  const char* name;
  std::string bytes;
  std::string key;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ButtonLoadTest : public FormTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ButtonLoadTest, GivesTheButtonWhatTheWholeLoadGivesIt) {
  const LoadCase& c = GetParam();
  const TLoadedRegistry whole = LoadRegistryEntries(c.bytes);

  // The whole load is the window's.
  const std::string path = dir.File("registry.txt");
  std::ofstream(path, std::ios::binary) << c.bytes;
  form->ReadRegistry(path);
  EXPECT_EQ(whole.Lines, form->DataPage.ListBox.Items());

  const TLoadedRegistry button = LoadRegistryEntries(c.bytes, c.key);
  Items expected;
  for (const std::string& line : whole.Lines)
    if (line.rfind(c.key, 0) == 0) expected.push_back(line);
  EXPECT_EQ(button.Lines, expected);
  EXPECT_EQ(button.Incomplete, whole.Incomplete);
  for (bool dataFirst : {false, true}) {
    SCOPED_TRACE(dataFirst ? "FirstSend DATA" : "FirstSend CODE");
    const std::optional<std::size_t> inWhole = FindButtonEntry(whole.Lines, c.key, dataFirst);
    const std::optional<std::size_t> inButton = FindButtonEntry(button.Lines, c.key, dataFirst);
    ASSERT_EQ(inWhole.has_value(), inButton.has_value());
    if (!inWhole) continue;
    EXPECT_EQ(whole.Lines[*inWhole], button.Lines[*inButton]);
    const TPressSend fromWhole = EntrySend(whole.Lines[*inWhole], whole.Signals);
    const TPressSend fromButton = EntrySend(button.Lines[*inButton], button.Signals);
    EXPECT_EQ(fromButton.Request.Script, fromWhole.Request.Script);
    EXPECT_EQ(fromButton.Request, fromWhole.Request);
    EXPECT_EQ(fromButton.Refusal, fromWhole.Refusal);
  }
}

const std::string kLong(250, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, ButtonLoadTest,
    ::testing::Values(
        LoadCase{"CodeAndDataInOrder",
                 "A TV1 1 DATA a 0A01FF\r\nM TV1 1 CODE None 01*\r\nM TV1 1 DATA x 0B02FF\r\n"
                 "M TV1 1 DATA y 0C03FF\r\nM TV1 10 DATA z 0D04FF\r\nZ USER 1 DATA u 0E05FF\r\n",
                 "M TV1 1 "},
        LoadCase{"OutOfOrder",
                 "Z USER 1 DATA u 0E05FF\r\nM TV1 1 DATA y 0C03FF\r\nM TV1 10 DATA z 0D04FF\r\n"
                 "M TV1 1 CODE None 01*\r\nA TV1 1 DATA a 0A01FF\r\nM TV1 1 DATA x 0B02FF\r\n",
                 "M TV1 1 "},
        LoadCase{"DataOnly", "A TV1 1 DATA a 0A01FF\r\nM VTR2 3 DATA x 0B02FF\r\n", "M VTR2 3 "},
        LoadCase{"NotThere", "M TV1 10 CODE None 01*\rm TV1 1 CODE None 01*\nM TV1 01 CODE None 01*\r\n",
                 "M TV1 1 "},
        // Skipped lines take no slot: a kind neither CODE nor DATA, seven
        // words, five words that fill a line.
        LoadCase{"SkippedLinesBefore",
                 "A TV1 1 data a 0A01FF\r\nA TV1 1 DATA a 0A 01FF\r\n" + kLong + " TV1 1 DATA a 0A01FF\r\n"
                 "A TV1 2 DATA b 0B01FF\r\nM TV1 1 DATA x 0C02FF\r\n",
                 "M TV1 1 "},
        // The button's DATA line after the 300th slot is dropped, by both.
        LoadCase{"TableFullBefore",
                 DataLines("A", 300) + "M TV1 1 DATA x 0C02FF\r\nM TV1 1 CODE None 01*\r\n", "M TV1 1 "},
        LoadCase{"TableFullAfter", "M TV1 1 DATA x 0C02FF\r\n" + DataLines("Z", 301), "M TV1 1 "}),
    [](const auto& info) { return std::string(info.param.name); });

// The signals of other buttons are not kept.
TEST(ButtonLoad, KeepsOnlyTheButtonsSignals) {
  const TLoadedRegistry button =
      LoadRegistryEntries("A TV1 1 DATA a 0A01FF\r\nM TV1 1 DATA x 0B02FF\r\nZ TV1 1 DATA z 0C03FF\r\n", "M TV1 1 ");
  ASSERT_EQ(button.Lines, (Items{"M TV1 1 DATA x 1"}));
  EXPECT_EQ(button.Signals.Text(1), "0B02FF");
  EXPECT_EQ(button.Signals.Text(0), "");
  EXPECT_EQ(button.Signals.Text(2), "");
}

}  // namespace
}  // namespace zecon::test
