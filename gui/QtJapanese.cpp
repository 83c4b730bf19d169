// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zecon::gui {

bool InstallQtJapanese(QCoreApplication& app) {
  // qtbase alone holds the dialogs' and boxes' texts; the whole "qt" catalogue
  // would load translations of modules the program does not use.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace zecon::gui
