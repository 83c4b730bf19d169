// SPDX-License-Identifier: GPL-3.0-or-later
// The program's fonts (TFont, names in CP932) as Qt fonts and back. The faces
// the window design names, "System" and "標準明朝", are Japanese 16-dot faces
// of the old platform; where a face is not installed a Japanese face with
// half-width Latin letters stands in, so the captions keep the widths the
// design was drawn for.
#pragma once

#include <QFont>

#include "form/controls/Controls.h"

namespace zecon::gui {

// The family that stands in for a face that is not installed.
QString StandInFamily();

QFont ToQFont(const TFont& font);

// Makes the application's own font (menus, dialogs) one that holds Japanese,
// keeping its size, when the desktop's does not. Drawing Japanese through a
// fallback face would also work, but finding that face is slow at start-up.
void UseJapaneseApplicationFont();

// What the font dialog chose: name, size in points and style.
TFont FromQFont(const QFont& font);

}  // namespace zecon::gui
