// Qt's own texts in the window's language: the standard buttons of the
// message boxes that ask the user something are Japanese once Qt's
// translations are installed, as the installed program does at start-up.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QtTranslations.h"
#include "gui/GuiTestSupport.h"

namespace zecon::test {
namespace {

std::string ButtonText(QDialogButtonBox::StandardButton which) {
  QDialogButtonBox box(which);
  return box.button(which)->text().toStdString();
}

TEST(QtTranslations, StandardButtonsAreJapanese) {
  QApplication& app = GuiApp();
  const std::string english = ButtonText(QDialogButtonBox::Cancel);
  ASSERT_NE(english.find("Cancel"), std::string::npos) << english;

  // Removed again at the end, so that the other tests of this program see Qt's
  // texts as they were.
  std::unique_ptr<QTranslator> translator(gui::InstallQtTranslations(app));
  ASSERT_NE(translator, nullptr) << "Qt's Japanese translations (qt6-translations-l10n) are not installed";
  EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), "キャンセル");
  EXPECT_EQ(ButtonText(QDialogButtonBox::Yes), "はい(&Y)");
  EXPECT_EQ(ButtonText(QDialogButtonBox::No), "いいえ(&N)");
  QCoreApplication::removeTranslator(translator.get());
  EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), english);
}

}  // namespace
}  // namespace zecon::test
