// SPDX-License-Identifier: GPL-3.0-or-later
// The few strokes every page's constructor sets its controls up with: a
// button's caption and hint, an edit's length and hint, a radio group's
// items, a maker list. The texts are UTF-8 literals, converted here once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/registry/SignalRegistry.h"
#include "core/text/Cp932.h"
#include "form/controls/Controls.h"

namespace zecon::design {

// The caption of the two buttons that ask the unit for its information:
// GetSys on the device page, GetSysTimer on the timer page.
inline constexpr const char* kInfoRequestCaption = "情報受信";

inline void Button(TButton& b, const char* caption, const char* hint = nullptr) {
  b.SetCaption(Sjis(caption));
  if (hint) b.SetHint(Sjis(hint));
}

inline void Edit(TEdit& e, int maxLength, const char* hint = nullptr) {
  e.SetMaxLength(maxLength);
  if (hint) e.SetHint(Sjis(hint));
}

inline void MakerCombo(TComboBox& c) {
  c.SetSorted(true);
  c.SetMaxLength(static_cast<int>(kEntryMakerLimit));
}

inline void Radio(TRadioGroup& r, const char* caption, std::vector<const char*> items, int itemIndex,
                  const char* hint = nullptr) {
  r.SetCaption(Sjis(caption));
  std::vector<std::string> texts;
  for (const char* item : items) texts.push_back(Sjis(item));
  r.SetItems(std::move(texts));
  r.SetItemIndex(itemIndex);
  if (hint) r.SetHint(Sjis(hint));
}

}  // namespace zecon::design
