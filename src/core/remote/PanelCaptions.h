// SPDX-License-Identifier: GPL-3.0-or-later
// The captions of the operation page's numbered buttons: what the window shows
// on each and what the command line names them by, from one table.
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
// True for the buttons that show a picture in place of their caption.
bool ShowsPicture(std::string_view category, int number);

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

// The buttons whose caption is `caption` (CP932, byte for byte), in `group`:
// a category, or "TV" or "VTR" for both panels that a group's maker box
// serves (the TV group then the channel pad, which addresses the TV or the VTR).
// `userCaptions` are the six USER captions of the maker. Empty when none has
// that caption; more than one when it names several (two USER comments).
std::vector<TPanelButton> ButtonsCaptioned(std::string_view group, std::string_view caption,
                                           const std::array<std::string, kUserButtons>& userCaptions);

}  // namespace zecon
