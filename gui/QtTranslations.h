// Qt's own texts (the buttons of message boxes, the file and font dialogs, the
// edit menu of a text field) in Japanese, as the rest of the window is.
#pragma once

class QCoreApplication;
class QTranslator;

namespace zecon::gui {

// Loads Qt's Japanese translations from Qt's translations folder (on Debian,
// package qt6-translations-l10n) into the application, whatever the locale:
// the window is Japanese everywhere. The translator belongs to the
// application; nullptr when the translations are not installed, and Qt's
// texts stay English.
QTranslator* InstallQtTranslations(QCoreApplication& app);

}  // namespace zecon::gui
