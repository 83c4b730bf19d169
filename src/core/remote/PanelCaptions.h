// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the operation page's panels: for each category and number the
// caption the window shows and the command line names a button by, the
// picture a button shows in its place, and the name a client of the service
// sees it by. The window's buttons, their screen-reader names, zecon-cli
// list and send and the service take them from here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry/SignalRegistry.h"

namespace zecon {

// How many numbered buttons the panel of a category has: TV1 and VTR1 (the
// channel pad) 15, TV2 4, VTR2 7, USER 6; 0 for any other category.
int PanelButtonCount(std::string_view category);

// The caption (CP932) of button `number` of the panel of TV1, TV2, VTR1 or
// VTR2. A picture button shows no caption; it goes by the name of its picture
// (the name a screen reader reads). Empty for a button the panel lacks, and
// for USER, whose captions are the entries' comments (UserCaptions).
std::string PanelCaption(std::string_view category, int number);
// The picture a button shows in place of its caption, by the name of its
// picture (the window's resource of that name); empty for a button that
// shows its caption or that the panel lacks. The caption stays its name for
// a screen reader and the command line.
std::string_view PanelPicture(std::string_view category, int number);
// The name a client of the service sees a button by: the category and the
// number ("TV2_1", "USER_3"); empty for a button the panel lacks.
std::string PanelButtonName(std::string_view category, int number);

// The captions of the operation page's groups and of the channel pad's
// switch (UTF-8): the window's, and the phone page's the same.
inline constexpr char kTvGroupCaption[] = "ＴＶ";
inline constexpr char kVtrGroupCaption[] = "ＶＴＲ";
inline constexpr char kVolumeCaption[] = "音量";
inline constexpr char kUserGroupCaption[] = "ユーザ";
inline constexpr char kTvVtrCaption[] = "切替";

struct TPanelButton {
  std::string Category;
  int Number = 0;
  bool operator==(const TPanelButton&) const = default;
};

// The categories a press by caption looks in for `group`: the category
// itself, or for "TV" and "VTR" both panels that a group's maker box serves
// (the TV group then the channel pad, which addresses the TV or the VTR).
std::vector<std::string_view> CategoriesOfGroup(std::string_view group);

// The buttons whose caption is `caption` (CP932, byte for byte), in the
// categories of `group` (CategoriesOfGroup). `userCaptions` are the six USER
// captions of the maker. Empty when none has that caption; more than one when
// it names several (two USER comments).
std::vector<TPanelButton> ButtonsCaptioned(std::string_view group, std::string_view caption,
                                           const std::array<std::string, kUserButtons>& userCaptions);

}  // namespace zecon
