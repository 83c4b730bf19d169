// SPDX-License-Identifier: GPL-3.0-or-later
// The four commands of the application shell on the menu bar: exit, font
// setting, help and the About box.
#include "form/shell/TZeControll.h"
#include "core/settings/ProfileFile.h"
#include "core/text/ByteText.h"

namespace zecon {
namespace {

// Sizes are kept in points; a font that the dialog gives by pixel height only
// is converted at the platform's usual 96 dots per inch (13 px -> 10 pt).
int PointSize(const TFont& font) {
  if (font.Size > 0) return font.Size;
  if (font.Height > 0) return (font.Height * 72 + 48) / 96;
  return 0;
}

}  // namespace

void TZeControll::KX1Click() {
  // The view closes the window; PutParam runs while it is destroyed.
  CloseRequested = true;
}

void TZeControll::KF2Click() {
  std::optional<TFont> chosen = Plat.FontDialog(FontDialogFont);
  if (!chosen) return;
  FontDialogFont = *chosen;
  // Style and colour hold for this run; only name and size are kept.
  Font.SetFont(*chosen);
  // A failed write is an input/output error, shown like any other: the
  // window has the font for this run, the next start will not.
  std::vector<ProfileEntry> entries{{"Font", "name", chosen->Name}};
  if (int points = PointSize(*chosen); points > 0) entries.push_back({"Font", "Size", DecimalText(points)});
  Profile.WriteProfileEntries(entries);
}

void TZeControll::KH2Click() {
  HelpOpened = true;
  Plat.Help("ZECON.HLP", 1000);
}

void TZeControll::KA2Click() { Plat.ShowAbout(); }

void TZeControll::KW1Click() { DataPage.DataPlotClick(); }

}  // namespace zecon
