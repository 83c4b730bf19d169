// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/remote/PanelCaptions.h"

#include <optional>

#include "core/registry/SignalRegistry.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

// Fixed caption tables for the panels, and lookups that turn a category and number into a caption,
// picture or name. PanelOf picks the table and CaptionOf checks the number against it, so a button
// outside the table gives a null pointer and the callers an empty result. The search by caption
// goes the other way, and takes USER captions from its caller because no table here has them.
struct TCaption {
  const char* Text;               // UTF-8
  const char* Picture = nullptr;  // the picture's name; none: the caption is shown
};

// Button n of a panel is entry n - 1.
constexpr TCaption kChannelPad[] = {
    {"１"}, {"２"}, {"３"}, {"４"}, {"５"}, {"６"}, {"７"}, {"８"}, {"９"}, {"10"}, {"11"}, {"12"},
    {"TV/VIDEO"}, {"チャンネル＋", "TvChUp"}, {"チャンネル－", "TvChDown"}};
constexpr TCaption kTvGroup[] = {{"電源"}, {"大"}, {"小"}, {"MUTE"}};
constexpr TCaption kVtrGroup[] = {{"電源"},           {"巻戻し", "REW"}, {"再生", "Play"},       {"早送り", "FF"},
                                  {"録画", "Rec"},    {"停止", "Stop"},  {"一時停止", "Pause"}};

struct TPanel {
  const TCaption* Buttons;
  int Count;
};

TPanel PanelOf(std::string_view category) {
  // Both categories share one table, so button 14 has the same caption and picture in either.
  if (category == "TV1" || category == "VTR1") return {kChannelPad, static_cast<int>(std::size(kChannelPad))};
  if (category == "TV2") return {kTvGroup, static_cast<int>(std::size(kTvGroup))};
  if (category == "VTR2") return {kVtrGroup, static_cast<int>(std::size(kVtrGroup))};
  return {nullptr, 0};
}

const TCaption* CaptionOf(std::string_view category, int number) {
  const TPanel panel = PanelOf(category);
  return number >= 1 && number <= panel.Count ? &panel.Buttons[number - 1] : nullptr;
}

}  // namespace

int PanelButtonCount(std::string_view category) {
  // The registry says which buttons each panel has; the captions above follow it.
  const std::optional<TCategory> named = CategoryNamed(category);
  return named ? named->Buttons : 0;
}

std::string PanelCaption(std::string_view category, int number) {
  const TCaption* caption = CaptionOf(category, number);
  return caption ? Sjis(caption->Text) : std::string();
}

std::string_view PanelPicture(std::string_view category, int number) {
  const TCaption* caption = CaptionOf(category, number);
  return caption && caption->Picture ? std::string_view(caption->Picture) : std::string_view();
}

std::string PanelButtonName(std::string_view category, int number) {
  // The save-only number is no panel button, so USER with 99 gives an empty name.
  if (!PanelHasButton(category, number)) return {};
  return std::string(category) + "_" + std::to_string(number);
}

std::vector<std::string_view> CategoriesOfGroup(std::string_view group) {
  // The order here is the order of the matches in ButtonsCaptioned: those of TV2 come before those
  // of TV1.
  if (group == "TV") return {"TV2", "TV1"};
  if (group == "VTR") return {"VTR2", "VTR1"};
  // The view is handed back as it came, so the caller's text must outlive the result.
  return {group};
}

std::vector<TPanelButton> ButtonsCaptioned(std::string_view group, std::string_view caption,
                                           const std::array<std::string, kUserButtons>& userCaptions) {
  std::vector<TPanelButton> found;
  // A USER button without an entry has an empty caption, which an empty search text would match.
  if (caption.empty()) return found;
  for (std::string_view category : CategoriesOfGroup(group)) {
    for (int n = 1; n <= PanelButtonCount(category); ++n) {
      // For USER the count is six, the size of userCaptions, so n - 1 stays within 0 to 5.
      const std::string shown = category == "USER" ? userCaptions[n - 1] : PanelCaption(category, n);
      if (shown == caption) found.push_back({std::string(category), n});
    }
  }
  return found;
}

}  // namespace zecon
