// SPDX-License-Identifier: GPL-3.0-or-later
// The sorted item list taking a whole list of items at once.
#include <gtest/gtest.h>

#include "form/controls/Controls.h"

namespace zecon::test {
namespace {

using Items = std::vector<std::string>;

int comparisons = 0;
// Byte order on the first letter only, so that items can be equal, counted.
bool FirstLetterLess(const std::string& a, const std::string& b) {
  ++comparisons;
  return a.substr(0, 1) < b.substr(0, 1);
}

class ItemListTest : public ::testing::Test {
 protected:
  ItemListTest() {
    list.SetOrder(FirstLetterLess);
    list.SetSorted(true);
    comparisons = 0;
  }
  TListBox list;
};

// A registry file the program wrote is in order: taking it costs one look at
// each pair of neighbours, not a sort.
TEST_F(ItemListTest, ItemsInOrderAreComparedOncePerNeighbour) {
  Items items;
  for (char c = 'a'; c <= 'z'; ++c) items.push_back(std::string(1, c) + "1");
  list.SetItems(items);
  EXPECT_EQ(list.Items(), items);
  EXPECT_EQ(comparisons, static_cast<int>(items.size()) - 1);
}

// Out of order they are sorted; equal items keep the order they came in,
// as adding them one by one would have placed them.
TEST_F(ItemListTest, ItemsOutOfOrderAreSortedStably) {
  list.SetSelected(0, true);
  list.SetItems({"b1", "a1", "b2", "a2", "c1", "a3"});
  EXPECT_EQ(list.Items(), (Items{"a1", "a2", "a3", "b1", "b2", "c1"}));
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItems({"a1", "a2", "b1", "a0"});  // in order but for the last
  EXPECT_EQ(list.Items(), (Items{"a1", "a2", "a0", "b1"}));
}

}  // namespace
}  // namespace zecon::test
