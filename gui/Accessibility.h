// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells a screen reader where Qt's own accessibility
// interfaces tell it wrong: a combo box named by its label (Qt on Linux
// names it by its current text, and the label is lost once there is text),
// and a window made straight on QWidget (the help viewer) presented as a
// window a reader announces.
#pragma once

namespace zecon::gui {

// Installs the interfaces once; before the first widget they serve is asked
// for one, as Qt keeps the interface it made first.
void InstallAccessibility();

}  // namespace zecon::gui
