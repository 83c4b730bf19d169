// SPDX-License-Identifier: GPL-3.0-or-later
// The 環境 page's device of each COM port: the serial devices found, by
// their stable names where they have one, with the adapter and whether each
// is in use; a pick and the port's handshake kept in [Ports] at once. Over a
// device list of the test's own, made of pseudo-terminals.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "EnvironmentPage.h"
#include "RadioGroupBox.h"
#include "SimulatorProcess.h"
#include "core/link/PosixSerialPort.h"
#include "core/settings/PortPaths.h"
#include "support/Files.h"
#include "support/Pty.h"
#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

constexpr char kStable[] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600ABCD-if00-port0";

class EnvironmentDevicesTest : public WindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(held.Ok());  // the test holds its terminal open: in use
    ASSERT_TRUE(bare.Ok());  // no process holds this one: free
    devices = {{held.Path(), "FTDI", "FT232R USB UART", "A600ABCD", TPortState::Free, kStable},
               {bare.Path(), "", "", "", TPortState::Free, ""}};
    page = Need<gui::EnvironmentPage>("EnvironmentPage");
    page->setDeviceSource([this] { return devices; });
    Show(kPageEnvironment);
    box = Need<QComboBox>("PortDevice");
    label = Need<QLabel>("PortDeviceLabel");
    info = Need<QLabel>("PortDeviceInfo");
    handshake = Need<gui::RadioGroupBox>("PortHandshake");
  }

  QStringList Items() const {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  // As the user picks an item of the box.
  void Pick(int index) {
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
  }
  void ChoosePort(int index) {
    form->EnvironmentPage.PortNum.SetItemIndex(index);
    window->sync();
  }

  Pty held;
  BarePty bare;
  std::vector<TSerialDevice> devices;
  gui::EnvironmentPage* page = nullptr;
  QComboBox* box = nullptr;
  QLabel* label = nullptr;
  QLabel* info = nullptr;
  gui::RadioGroupBox* handshake = nullptr;
};

TEST_F(EnvironmentDevicesTest, ShowsThePortsDeviceAndOffersTheDevicesFoundWithTheirAdapterAndUse) {
  const QString heldPath = QString::fromStdString(held.Path()), barePath = QString::fromStdString(bare.Path());
  EXPECT_EQ(label->text(), QStringLiteral("COM1 の接続先"));
  ASSERT_EQ(box->count(), 3) << "the port's own device, which udev did not list, comes first";
  EXPECT_TRUE(box->itemText(0).startsWith(QStringLiteral("/dev/ttyS0（"))) << box->itemText(0).toStdString();
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(box->itemText(1), heldPath + QStringLiteral("  FTDI FT232R USB UART（使用中）"));
  EXPECT_EQ(box->itemText(2), barePath + QStringLiteral("（空き）"));
  EXPECT_EQ(box->itemData(1, Qt::ToolTipRole).toString(), QString::fromLatin1(kStable));
  EXPECT_TRUE(info->text().startsWith(QStringLiteral("/dev/ttyS0\n")));

  // An adapter is kept by its stable name, so that it is the same COM port
  // whatever ttyUSBn it gets next time.
  Pick(1);
  EXPECT_EQ(PortPath(profile, "COM1"), kStable);
  EXPECT_EQ(box->currentIndex(), 0) << "the list has no stray entry once the port names a device found";
  EXPECT_EQ(box->count(), 2);
  const QString inFull = QString::fromLatin1(kStable) + QStringLiteral("\nFTDI FT232R USB UART\n= ") + heldPath +
                         QStringLiteral("\n使用中");
  EXPECT_EQ(box->accessibleDescription(), inFull);
  // The page, short of room, shows the stable name without its folder, broken
  // where the line is full, and leaves the node to the box's item.
  const QStringList shown = info->text().split('\n');
  ASSERT_GE(shown.size(), 3);
  EXPECT_EQ(shown.mid(0, shown.size() - 2).join(QString()),
            QString::fromLatin1(kStable).mid(QStringLiteral("/dev/serial/by-id/").size()));
  EXPECT_EQ(shown.mid(shown.size() - 2), QStringList({QStringLiteral("FTDI FT232R USB UART"), QStringLiteral("使用中")}));

  // Each port has its own device: the box follows the port choice.
  ChoosePort(2);
  EXPECT_EQ(label->text(), QStringLiteral("COM3 の接続先"));
  EXPECT_TRUE(box->currentText().startsWith(QStringLiteral("/dev/ttyS2（")));
  Pick(2);
  EXPECT_EQ(PortPath(profile, "COM3"), bare.Path()) << "a device without a stable name is kept by its path";
  EXPECT_EQ(PortPath(profile, "COM1"), kStable);
  ChoosePort(0);
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(box->currentText(), heldPath + QStringLiteral("  FTDI FT232R USB UART（使用中）"));

  // What a screen reader reads: the label's caption (on Linux Qt names a
  // combo box by its current item and gives the label as the relation) and
  // the device in full.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(box->accessibleName(), QStringLiteral("COM1 の接続先"));
  bool labelled = false;
  for (const auto& [other, relation] : a->relations(QAccessible::Label))
    labelled = labelled || other->text(QAccessible::Name) == QStringLiteral("COM1 の接続先");
  EXPECT_TRUE(labelled);
  EXPECT_EQ(a->text(QAccessible::Description), inFull);
}

TEST_F(EnvironmentDevicesTest, TheHandshakeIsChosenForEachPortAndKeptInTheSettings) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(handshake);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("ハンドシェーク"));
  EXPECT_EQ(handshake->button(0)->text(), QStringLiteral("CTS/DSR"));
  EXPECT_EQ(handshake->button(1)->text(), QStringLiteral("なし"));
  EXPECT_EQ(handshake->itemIndex(), 0) << "the usual handshake unless told otherwise";

  ChoosePort(1);
  handshake->button(1)->click();
  EXPECT_EQ(PortHandshake(profile, "COM2"), THandshake::None);
  EXPECT_EQ(PortHandshake(profile, "COM1"), THandshake::CtsDsr);
  ChoosePort(0);
  EXPECT_EQ(handshake->itemIndex(), 0);
  ChoosePort(1);
  EXPECT_EQ(handshake->itemIndex(), 1);
  handshake->button(0)->click();
  EXPECT_EQ(PortHandshake(profile, "COM2"), THandshake::CtsDsr);
}

// A click on another COM port is a user pick, which marks the port number as
// shown: the device and handshake groups still follow it at once, whichever
// way the choice goes, so that the next pick is written to the port on show.
TEST_F(EnvironmentDevicesTest, TheGroupsFollowAPortTheUserClicksAtOnce) {
  auto* ports = Need<gui::RadioGroupBox>("PortNum");
  for (const int port : {2, 0, 1}) {
    const std::string com = "COM" + std::to_string(port + 1);
    ports->button(port)->click();
    ASSERT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), port);
    EXPECT_EQ(label->text(), QString::fromStdString(com) + QStringLiteral(" の接続先"));
    EXPECT_EQ(box->accessibleName(), label->text());
    EXPECT_TRUE(box->currentText().startsWith(QStringLiteral("/dev/ttyS%1（").arg(port))) << com;
    handshake->button(1)->click();
    EXPECT_EQ(PortHandshake(profile, com), THandshake::None) << com;
  }
  Pick(2);
  EXPECT_EQ(PortPath(profile, "COM2"), bare.Path()) << "the device goes to the port on show";
  EXPECT_EQ(PortPath(profile, "COM1"), "/dev/ttyS0");
  EXPECT_EQ(PortPath(profile, "COM3"), "/dev/ttyS2");
}

TEST_F(EnvironmentDevicesTest, TheListFollowsAdaptersPluggedInAndOut) {
  Pick(1);
  ASSERT_EQ(PortPath(profile, "COM1"), kStable);

  // Pulled out: the port still names it, and says it is not there.
  devices.erase(devices.begin());
  page->refreshDevices();
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), QString::fromLatin1(kStable) + QStringLiteral("（見つかりません）"));
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(PortPath(profile, "COM1"), kStable) << "a look at the list changes no setting";

  // Plugged in again, under another node: found by its stable name.
  Pty again;
  ASSERT_TRUE(again.Ok());
  devices.push_back({again.Path(), "FTDI", "FT232R USB UART", "A600ABCD", TPortState::Free, kStable});
  page->refreshDevices();
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), QString::fromStdString(again.Path()) + QStringLiteral("  FTDI FT232R USB UART（使用中）"));

  // A list that cannot be read leaves the port's device on show.
  page->setDeviceSource([]() -> std::vector<TSerialDevice> { throw std::runtime_error("udev went away"); });
  ASSERT_EQ(box->count(), 1);
  EXPECT_TRUE(box->itemText(0).startsWith(QString::fromLatin1(kStable)));
}

// `zecon --simulator`: every port leads to the simulator, and the page says
// so in place of the settings' devices; the simulator's terminal, which it
// holds open itself, is not shown as in use by another program.
TEST_F(EnvironmentDevicesTest, UnderTheSimulatorEveryPortShowsTheSimulator) {
  gui::SimulatorProcess sim;
  QString error;
  ASSERT_TRUE(sim.Start(QStringLiteral(ZECON_SIM_PATH), {QStringLiteral("--no-pace")}, error)) << error.toStdString();
  const QString pty = sim.PtyPath();
  ASSERT_FALSE(pty.isEmpty());
  page->setSimulator([&sim](const std::string& com) { return sim.DevicePath(com); });
  for (int port : {0, 2, 4}) {
    ChoosePort(port);
    const QString com = QStringLiteral("COM%1").arg(port + 1);
    EXPECT_EQ(label->text(), com + QStringLiteral(" の接続先"));
    EXPECT_EQ(Items(), QStringList{QStringLiteral("シミュレーター")}) << com.toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(0)), box->width() - 24) << "whole in its box";
    EXPECT_FALSE(box->isEnabled()) << "no device of the settings is used in this run";
    EXPECT_TRUE(info->text().contains(QStringLiteral("zeku17-sim（接続中）"))) << info->text().toStdString();
    EXPECT_TRUE(info->text().contains(pty));
    EXPECT_LE(info->text().count(QLatin1Char('\n')) + 1, info->height() / info->fontMetrics().lineSpacing())
        << "every line within the box";
    const QString described = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
    EXPECT_TRUE(described.contains(pty)) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("シミュレーターにつながります")));
    for (const QString& word : {QStringLiteral("使用中"), QStringLiteral("空き"), QStringLiteral("見つかりません")}) {
      EXPECT_FALSE(info->text().contains(word)) << com.toStdString() << ": " << word.toStdString();
      EXPECT_FALSE(described.contains(word)) << com.toStdString() << ": " << word.toStdString();
    }
  }
  EXPECT_EQ(PortPath(profile, "COM1"), DefaultDevicePath("COM1")) << "nothing written";

  // Once it has ended, the page says so.
  sim.Stop();
  page->refreshDevices();
  EXPECT_TRUE(info->text().contains(QStringLiteral("zeku17-sim（終了）"))) << info->text().toStdString();
}

}  // namespace
}  // namespace zecon::test
