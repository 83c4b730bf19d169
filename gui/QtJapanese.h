// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the buttons of message boxes, the font and file dialogs)
// in Japanese, like the rest of the window, whatever the desktop's language.
#pragma once

class QCoreApplication;

namespace zecon::gui {

// Installs Qt's Japanese translation (Debian: qt6-translations-l10n) in the
// application; false when it is not installed, and Qt's texts stay English.
bool InstallQtJapanese(QCoreApplication& app);

}  // namespace zecon::gui
