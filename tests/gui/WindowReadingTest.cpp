// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a screen reader and a user with another font meet it:
// labels are named by the text they show and groups by their own titles,
// text set through the accessibility interface reaches the form, the
// design's places grow with the font so that no caption is cut, and long
// captions stay whole or are cut at their end only.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <fstream>

#include "EnvironmentPage.h"
#include "Fonts.h"
#include "ListBoxWidget.h"
#include "MainWindow.h"
#include "QtPlatform.h"
#include "gui/WindowFixture.h"
#include "core/link/SerialDevices.h"
#include "core/settings/PortPaths.h"
#include "support/FormFixture.h"
#include "support/ScriptedPlatform.h"

namespace zecon::test {
namespace {

using gui::MainWindow;

class WindowReadingTest : public WindowFixture {
 protected:
  static QString Name(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
  }
  static QString Description(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Description) : QStringLiteral("<no interface>");
  }

  void LoadRegistry(const std::string& lines) {
    const std::string file = dir.File("registry.txt");
    std::ofstream(file, std::ios::binary) << Sjis(lines);
    form->Dispatch([&] { form->ReadRegistry(file); });
    window->sync();
  }

  // The stand-in face unless another is named.
  void UseFont(int points, const std::string& face = {}) {
    form->Font.SetFont(TFont{Sjis(face.empty() ? gui::StandInFamily().toStdString() : face), points, 0});
    window->sync();
  }
};

TEST_F(WindowReadingTest, LabelsAreNamedByTheirTextAndGroupsByTheirOwnTitle) {
  auto* msgOut = Find<QLabel>("MsgOut");
  form->WriteStatus(Sjis("送信データが設定されていません"));
  window->sync();
  EXPECT_EQ(Name(msgOut), QStringLiteral("送信データが設定されていません"));
  EXPECT_EQ(Description(msgOut), QStringLiteral("状態"));

  form->SignalReceived();
  window->sync();
  EXPECT_EQ(Name(Find<QLabel>("SettingData")), QStringLiteral("データ有"));

  LoadRegistry("ソニー USER 1 CODE 照明 10*\r\nソニー USER 2 CODE エアコン 11*\r\n");
  EXPECT_EQ(Name(Find<QLabel>("Total")), QStringLiteral("2件"));
  form->OperationPage.ComboExt.SetText(Sjis("ソニー"));
  form->Dispatch([&] { form->OperationPage.UserChange(); });
  window->sync();
  EXPECT_EQ(Name(Find<QWidget>("Ext1")), QStringLiteral("照明"));
  EXPECT_EQ(Name(Find<QWidget>("Ext2")), QStringLiteral("エアコン"));
  EXPECT_EQ(Name(Find<QWidget>("Ext3")), QStringLiteral("ユーザ3")) << "a user button without a caption";

  // Every group, also one inside another ("音量" in "ＴＶ"), by its own title.
  const QList<QGroupBox*> groups = window->findChildren<QGroupBox*>();
  ASSERT_GE(groups.size(), 10);
  for (QGroupBox* group : groups) EXPECT_EQ(Name(group), group->title()) << group->objectName().toStdString();
  EXPECT_EQ(Name(Find<QWidget>("Volume")), QStringLiteral("音量"));
  form->Dispatch([&] { form->OperationPage.TvVtrClick(); });
  window->sync();
  EXPECT_EQ(Name(Find<QWidget>("GroupTvVtr")), QStringLiteral("ＶＴＲ"));
}

TEST_F(WindowReadingTest, TextSetThroughTheAccessibilityInterfaceReachesTheForm) {
  form->TabbedNotebook1.SetPage(kPageDevice);
  window->sync();

  // As a tool sets a whole value, and as one inserts or replaces a part of it.
  QAccessibleInterface* password = QAccessible::queryAccessibleInterface(Find<QLineEdit>("PassWord"));
  ASSERT_NE(password, nullptr);
  password->setText(QAccessible::Value, QStringLiteral("1234"));
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "1234");

  QAccessibleInterface* date = QAccessible::queryAccessibleInterface(Find<QLineEdit>("Zeku17Date"));
  ASSERT_NE(date->editableTextInterface(), nullptr);
  date->editableTextInterface()->insertText(0, QStringLiteral("1996/05/12"));
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "1996/05/12");
  date->editableTextInterface()->replaceText(5, 7, QStringLiteral("06"));
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "1996/06/12");
  date->editableTextInterface()->deleteText(4, 10);
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "1996");

  // What typing could not enter is refused, and the edit shows the form's text.
  password->setText(QAccessible::Value, QStringLiteral("12345"));
  QAccessibleInterface* comment = QAccessible::queryAccessibleInterface(Find<QLineEdit>("Comment"));
  comment->editableTextInterface()->insertText(0, QStringLiteral("あいうえおか"));
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "1234");
  EXPECT_EQ(Find<QLineEdit>("PassWord")->text(), QStringLiteral("1234"));
  EXPECT_EQ(form->DataPage.Comment.Text(), "");
  EXPECT_EQ(Find<QLineEdit>("Comment")->text(), QString());

  // A maker set in a combo box's edit runs its handler as typing does.
  LoadRegistry("ソニー USER 1 CODE 照明 10*\r\n");
  form->TabbedNotebook1.SetPage(kPageOperation);
  window->sync();
  QAccessibleInterface* maker =
      QAccessible::queryAccessibleInterface(Find<QComboBox>("ComboExt")->lineEdit());
  ASSERT_NE(maker, nullptr);
  maker->setText(QAccessible::Value, QStringLiteral("ソニー"));
  EXPECT_EQ(form->OperationPage.ComboExt.Text(), Sjis("ソニー"));
  EXPECT_EQ(Find<QAbstractButton>("Ext1")->text(), QStringLiteral("照明"));
}

// A maker or comment that the registry could not keep is refused whatever way
// it reaches the window: a character CP932 lacks never enters the form (it
// would be stored as "?"), and a control byte, which can come in through the
// accessibility interface or a paste, is refused when the entry is made.
class EntryTextViewTest : public WindowFixtureOn<ScriptedPlatform> {};

TEST_F(EntryTextViewTest, AMakerOrCommentTheRegistryCannotKeepIsRefused) {
  form->TabbedNotebook1.SetPage(kPageData);
  window->sync();
  auto* makerEdit = Find<QComboBox>("MakerBox")->lineEdit();
  auto* commentEdit = Find<QLineEdit>("Comment");
  QAccessibleInterface* maker = QAccessible::queryAccessibleInterface(makerEdit);
  QAccessibleInterface* comment = QAccessible::queryAccessibleInterface(commentEdit);
  ASSERT_NE(maker, nullptr);
  ASSERT_NE(comment, nullptr);
  maker->setText(QAccessible::Value, QStringLiteral("ソニー?"));
  comment->setText(QAccessible::Value, QStringLiteral("照明"));
  ASSERT_EQ(form->DataPage.MakerBox.Text(), Sjis("ソニー?")) << "a question mark of its own is a character like any";

  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  maker->setText(QAccessible::Value, QStringLiteral("ソ") + emoji);
  comment->editableTextInterface()->insertText(0, emoji);
  makerEdit->insert(emoji);  // as typing or a paste inserts it
  EXPECT_EQ(form->DataPage.MakerBox.Text(), Sjis("ソニー?"));
  EXPECT_EQ(form->DataPage.Comment.Text(), Sjis("照明"));
  EXPECT_EQ(makerEdit->text(), QStringLiteral("ソニー?"));
  EXPECT_EQ(commentEdit->text(), QStringLiteral("照明"));

  // Save only, with a signal: the control byte reaches the form, the entry does not.
  form->DataPage.WorkingSignal.Set("0A0BFF");
  form->DataPage.SettingData.SetCaption(Sjis("データ有"));
  form->DataPage.SettingId.SetItemIndex(2);
  window->sync();
  comment->setText(QAccessible::Value, QStringLiteral("a\tb"));
  ASSERT_EQ(form->DataPage.Comment.Text(), "a\tb");
  Find<QAbstractButton>("Setting")->click();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "コメントに制御文字は使えません");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(form->RegistryModified, 0);
}

// The room a widget gives its text, and the text, for the kinds that show one.
struct TextRoom {
  QString text;
  int room = 0;
};

std::optional<TextRoom> RoomOf(QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return TextRoom{label->text(), label->contentsRect().width() - 2 * label->margin() - indent};
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    return TextRoom{button->text(),
                    button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width()};
  }
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    return TextRoom{radio->text(),
                    radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width()};
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    // The caption stands 8 pixels in, with 2 on either side of it.
    return TextRoom{group->title(), group->width() - 8 - 4};
  }
  return std::nullopt;
}

// A font of the window: a face (empty: the stand-in) at a size in points
// (0: the window's font at start, the design font).
struct WindowFont {
  std::string face;
  int points;
};

void PrintTo(const WindowFont& f, std::ostream* os) { *os << (f.face.empty() ? "stand-in" : f.face) << " " << f.points; }

class FontSizes : public WindowReadingTest, public ::testing::WithParamInterface<WindowFont> {
 protected:
  int Points() const { return GetParam().points; }
};

TEST_P(FontSizes, NoCaptionIsCutAndTheWindowGrowsWithTheFont) {
  const WindowFont& font = GetParam();
  if (!font.face.empty() && !QFontDatabase::hasFamily(QString::fromStdString(font.face)))
    GTEST_SKIP() << font.face << " is not installed";
  // "_" and "g" reach below the line: a row too low for its font cuts them.
  LoadRegistry("ソニー USER 1 CODE 照明 10*\r\nソニー TV1 2 CODE pw_on_g 11*\r\n");
  form->OperationPage.ComboExt.SetText(Sjis("ソニー"));
  form->Dispatch([&] { form->OperationPage.UserChange(); });
  form->WriteStatus(Sjis("送信データが設定されていません"));
  form->Dispatch([&] { form->TimerPage.ListTimer.Add(Sjis("13:00 11ROM 月曜日")); });
  // The 環境 page's device at its longest: an adapter by its stable name.
  const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9ZK17XY-if00-port0";
  ASSERT_TRUE(WritePortPath(profile, "COM1", byId));
  Need<gui::EnvironmentPage>("EnvironmentPage")->setDeviceSource([&] {
    return std::vector<TSerialDevice>{{"/dev/ttyUSB7", "FTDI", "FT232R USB UART", "A9ZK17XY", TPortState::Free, byId}};
  });
  if (font.points > 0) UseFont(font.points, font.face);

  const QSize client = Find<QWidget>("Client")->size();
  // Grown, the window stays on the screen as far as it fits.
  const QRect screen = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_GE(frame.left(), screen.left());
  EXPECT_GE(frame.top(), screen.top());
  EXPECT_TRUE(frame.right() <= screen.right() || frame.left() == screen.left()) << ::testing::PrintToString(GetParam());
  EXPECT_TRUE(frame.bottom() <= screen.bottom() || frame.top() == screen.top()) << ::testing::PrintToString(GetParam());
  // The design's places are the stand-in face's at 12 points (16 pixels).
  if (font.face.empty() && Points() <= 12) {
    EXPECT_EQ(client, QSize(497, 333)) << "the design's size at the design font and below";
    EXPECT_EQ(Find<QWidget>("Ext1")->geometry(), QRect(24, 24, 89, 25));
  } else if (Points() > 12) {
    EXPECT_GT(client.width(), 497);
    EXPECT_NEAR(client.width() * 333.0 / 497.0, client.height(), 2.0) << "in proportion";
  }

  // A notebook page is laid out when it is shown: each in turn.
  for (int page = 0; page < 5; ++page) {
    form->TabbedNotebook1.SetPage(page);
    window->sync();
    QWidget* current = Find<QTabWidget>("TabbedNotebook1")->currentWidget();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(window.get()) ||
          !(current->isAncestorOf(widget) || !widget->objectName().isEmpty()))
        continue;
      const std::string name = widget->objectName().toStdString();
      // A label of several lines: all of them inside its box.
      if (auto* label = qobject_cast<QLabel*>(widget); label && (label->wordWrap() || label->text().contains('\n'))) {
        const QRect box = label->contentsRect();
        const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        const QRect needs = label->fontMetrics().boundingRect(box, wrap | int(label->alignment()), label->text());
        EXPECT_TRUE(box.contains(needs)) << name << " \"" << label->text().toStdString() << "\" needs "
                                         << needs.width() << "x" << needs.height() << " in " << box.width() << "x"
                                         << box.height() << " at " << ::testing::PrintToString(GetParam());
      } else if (const std::optional<TextRoom> room = RoomOf(widget); room && !room->text.isEmpty()) {
        EXPECT_LE(widget->fontMetrics().horizontalAdvance(room->text), room->room)
            << name << " \"" << room->text.toStdString() << "\" at " << ::testing::PrintToString(GetParam());
      }
      // A caption too wide for its button is shown cut with an ellipsis, which
      // then fits: the cut itself is the fault.
      if (auto* button = qobject_cast<QPushButton*>(widget)) {
        EXPECT_FALSE(button->text().contains(QChar(0x2026)))
            << name << " \"" << button->text().toStdString() << "\" at " << ::testing::PrintToString(GetParam());
      }
      // A list's lines are as high as its letters (a list of the natural line
      // height, 0, follows its font by itself).
      if (auto* list = qobject_cast<gui::ListBoxWidget*>(widget); list && list->itemHeight() > 0) {
        EXPECT_GE(list->itemHeight(), QFontInfo(list->font()).pixelSize() - 1)
            << name << " at " << ::testing::PrintToString(GetParam());
      }
      // Its rows are drawn no lower than its font's line spacing.
      if (auto* list = qobject_cast<gui::ListBoxWidget*>(widget); list && list->count() > 0) {
        EXPECT_GE(list->visualItemRect(list->item(0)).height(), list->fontMetrics().lineSpacing())
            << name << " at " << ::testing::PrintToString(GetParam());
      }
      // Nothing stands out of the widget that holds it.
      if (widget->property("zeconDesignRect").isValid()) {
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
            << name << " at " << ::testing::PrintToString(GetParam());
      }
    }
  }

  // And back: the design's places again.
  UseFont(9);
  EXPECT_EQ(Find<QWidget>("Client")->size(), QSize(497, 333));
  EXPECT_EQ(Find<QWidget>("Ext1")->geometry(), QRect(24, 24, 89, 25));
  EXPECT_EQ(Find<QWidget>("Total")->geometry(), QRect(400, 64, 32, 18));
}

// The stand-in face, and the face the package brings for users.
INSTANTIATE_TEST_SUITE_P(Points, FontSizes,
                         ::testing::Values(WindowFont{"", 0}, WindowFont{"", 8}, WindowFont{"", 9},
                                           WindowFont{"", 12}, WindowFont{"", 14}, WindowFont{"", 16},
                                           WindowFont{"", 20}, WindowFont{"", 24}, WindowFont{"", 28},
                                           WindowFont{"Noto Sans CJK JP", 9},
                                           WindowFont{"Noto Sans CJK JP", 12},
                                           WindowFont{"Noto Sans CJK JP", 16},
                                           WindowFont{"Noto Sans CJK JP", 20}),
                         [](const ::testing::TestParamInfo<WindowFont>& info) {
                           std::string name = info.param.face.empty() ? "StandIn" : info.param.face;
                           std::erase(name, ' ');
                           return name + (info.param.points > 0 ? std::to_string(info.param.points) + "pt" : "Start");
                         });

TEST_F(WindowReadingTest, ALongCountStaysWholeAroundItsCentreAndALongCaptionIsCutAtItsEnd) {
  auto* total = Find<QLabel>("Total");
  const int centre = total->geometry().center().x();
  for (const char* count : {"2302件", "100000件"}) {
    form->DataPage.Total.SetCaption(Sjis(count));
    window->sync();
    EXPECT_EQ(total->text(), QString::fromUtf8(count));
    EXPECT_LE(total->fontMetrics().horizontalAdvance(total->text()), total->contentsRect().width()) << count;
    EXPECT_NEAR(total->geometry().center().x(), centre, 1) << count;
  }
  form->DataPage.Total.SetCaption(Sjis("5件"));
  window->sync();
  EXPECT_EQ(total->geometry(), QRect(400, 64, 32, 18)) << "back to its place";

  // A comment of 40 bytes on an 89-pixel button.
  const std::string comment = "居間の照明器具を全部まとめて消す用ボタン";
  LoadRegistry("ソニー USER 1 CODE " + comment + " 10*\r\n");
  form->OperationPage.ComboExt.SetText(Sjis("ソニー"));
  form->Dispatch([&] { form->OperationPage.UserChange(); });
  window->sync();
  auto* ext1 = Find<QPushButton>("Ext1");
  const QString whole = QString::fromStdString(comment);
  EXPECT_TRUE(ext1->text().endsWith(QChar(0x2026))) << ext1->text().toStdString();
  EXPECT_TRUE(whole.startsWith(ext1->text().chopped(1))) << "cut at its end only";
  EXPECT_EQ(ext1->toolTip(), whole);
  EXPECT_EQ(Name(ext1), whole);

  // A short caption again: whole, no hint of its own.
  LoadRegistry("ソニー USER 1 CODE 照明 10*\r\n");
  form->Dispatch([&] { form->OperationPage.UserChange(); });
  window->sync();
  EXPECT_EQ(ext1->text(), QStringLiteral("照明"));
  EXPECT_EQ(ext1->toolTip(), QString());
}

}  // namespace
}  // namespace zecon::test
