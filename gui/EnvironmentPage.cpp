// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentPage.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>

#include "Binders.h"
#include "GroupFrame.h"
#include "PageKit.h"
#include "QtText.h"
#include "RadioGroupBox.h"
#include "SerialDeviceWatch.h"
#include "core/link/DeviceLock.h"
#include "core/link/ComPort.h"
#include "core/settings/PortPaths.h"
#include "core/settings/ProfileFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon::gui {
namespace {

QString StateWord(TPortState state) {
  switch (state) {
    case TPortState::Free: return QStringLiteral("空き");
    case TPortState::InUse: return QStringLiteral("使用中");
    case TPortState::NoAccess: return QStringLiteral("使用権なし");
    case TPortState::Missing: return QStringLiteral("見つかりません");
    case TPortState::Unknown: return QStringLiteral("使用状況不明");
  }
  return {};
}

// Device paths are bytes as udev and the settings file have them; the
// settings file's are CP932, as all its texts.
QString PathText(const std::string& path) { return ToQt(path); }

// Where the stable names of USB adapters stand: every one of them is there,
// so the page shows a stable name without it where room is short.
const QString kByIdFolder = QStringLiteral("/dev/serial/by-id/");

}  // namespace

// The lines of the chosen device, each broken to the label's width: a device
// name has no spaces to break at, and word wrapping would run it past the
// right edge. Each line is filled as far as it goes, so that the name takes
// as few lines as it can. Broken again when the label's size or font changes.
class DeviceLinesLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void setLines(const QStringList& lines) {
    lines_ = lines;
    fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    fit();
  }
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit();
  }

 private:
  void fit() {
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(1, contentsRect().width() - 2 * margin());
    QStringList shown;
    for (const QString& line : lines_) {
      QString rest = line;
      while (metrics.horizontalAdvance(rest) > room && rest.size() > 1) {
        qsizetype cut = 1;
        while (cut < rest.size() && metrics.horizontalAdvance(rest.left(cut + 1)) <= room) ++cut;
        shown << rest.left(cut);
        rest = rest.mid(cut);
      }
      shown << rest;
    }
    const QString text = shown.join(QLatin1Char('\n'));
    if (this->text() != text) setText(text);
  }

  QStringList lines_;
};

EnvironmentPage::EnvironmentPage(FormLink& link, QWidget* parent, PageBuild when)
    : NotebookPage(link, parent), link_(link), source_(SerialDevices) {
  setObjectName(QStringLiteral("EnvironmentPage"));
  buildIf(when);
}

void EnvironmentPage::build(FormLink& link) {
  TZeControll& f = link.form;
  // Nothing happens when a choice changes; it counts where it is used.
  BindRadio(link, Place<RadioGroupBox>(this, 16, 8, 121, 153), f.EnvironmentPage.PortNum);
  BindRadio(link, Place<RadioGroupBox>(this, 152, 8, 121, 73), f.EnvironmentPage.Sound);
  BindRadio(link, Place<RadioGroupBox>(this, 152, 88, 121, 73), f.EnvironmentPage.FirstSend);
  BindRadio(link, Place<RadioGroupBox>(this, 16, 176, 265, 81), f.EnvironmentPage.FirstComment);

  // What the chosen COM port stands for. Unlike the four groups, a pick is
  // written at once: the command line reads the same file, and a device
  // chosen is meant for the next session, not for the next start.
  // The whole right column but for the handshake: a device's lines (its
  // stable name, the adapter, its node and state) take four at any font.
  auto* device = Place<GroupFrame>(this, 288, 8, 201, 184);
  device->setObjectName(QStringLiteral("PortDeviceGroup"));
  device->setTitle(QStringLiteral("接続先"));
  device->setAccessibleName(device->title());
  deviceLabel_ = Place<QLabel>(device, 8, 24, 185, 20);
  deviceLabel_->setObjectName(QStringLiteral("PortDeviceLabel"));
  deviceLabel_->setTextFormat(Qt::PlainText);
  deviceBox_ = Place<QComboBox>(device, 8, 46, 185, 26);
  deviceBox_->setObjectName(QStringLiteral("PortDevice"));
  deviceBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  deviceLabel_->setBuddy(deviceBox_);
  deviceInfo_ = Place<DeviceLinesLabel>(device, 8, 78, 185, 100);
  deviceInfo_->setObjectName(QStringLiteral("PortDeviceInfo"));
  deviceInfo_->setTextFormat(Qt::PlainText);
  deviceInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  deviceInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(deviceBox_, &QComboBox::activated, this, &EnvironmentPage::pickDevice);

  handshake_ = Place<RadioGroupBox>(this, 288, 196, 201, 61);
  handshake_->setObjectName(QStringLiteral("PortHandshake"));
  handshake_->setTitle(QStringLiteral("ハンドシェーク"));
  handshake_->setAccessibleName(handshake_->title());
  handshake_->setItems({QStringLiteral("CTS/DSR"), QStringLiteral("なし")});
  handshake_->setHint(QStringLiteral("3線式のケーブルやDSRを出さないアダプタには「なし」"));
  connect(handshake_, &RadioGroupBox::userPicked, this, &EnvironmentPage::pickHandshake);

  // By revision: a click on a port marks the port number as shown, and a
  // model binding would then not show that port's device and handshake.
  link.Bind([&f] { return f.EnvironmentPage.PortNum.Revision(); }, [this] { showPort(); });
  watch_ = new SerialDeviceWatch(this);
  connect(watch_, &SerialDeviceWatch::changed, this, &EnvironmentPage::refreshDevices);
  refreshDevices();
}

void EnvironmentPage::setDeviceSource(DeviceSource source) {
  source_ = std::move(source);
  if (built()) refreshDevices();
}

std::string EnvironmentPage::comName() const {
  const int index = link_.form.EnvironmentPage.PortNum.ItemIndex();
  return ComPortName(index >= 0 && index < kComPortCount ? index : 0);
}

void EnvironmentPage::setSimulator(SimulatorPath path) {
  simulator_ = std::move(path);
  if (built()) showPort();
}

void EnvironmentPage::refreshDevices() {
  try {
    devices_ = source_ ? source_() : std::vector<TSerialDevice>{};
  } catch (const std::exception&) {
    // No list to offer; the port's own device is still shown.
    devices_.clear();
  }
  // Whether each is in use, without opening any (an open resets many boards).
  PortProbe probe(DefaultLockFolders());
  for (TSerialDevice& d : devices_) d.State = probe.State(d.Path);
  showPort();
}

void EnvironmentPage::showPort() {
  if (deviceBox_ == nullptr) return;
  ProfileFile& profile = link_.form.Profile;
  const std::string com = comName();
  const std::string current = PortPath(profile, com);
  deviceLabel_->setText(QString::fromStdString(com) + QStringLiteral(" の接続先"));
  deviceBox_->setAccessibleName(deviceLabel_->text());
  deviceBox_->setEnabled(!simulator_);
  if (simulator_) {
    showSimulator(com);
    return;
  }

  QSignalBlocker block(deviceBox_);
  deviceBox_->clear();
  itemPaths_.clear();
  int chosen = -1;
  const TSerialDevice* shown = nullptr;
  for (const TSerialDevice& d : devices_) {
    // The same device under its two names counts as chosen either way.
    const bool isCurrent = current == d.SettingPath() || current == d.Path;
    QString text = PathText(d.Path);
    const std::string adapter = d.AdapterName();
    if (!adapter.empty()) text += QStringLiteral("  ") + QString::fromStdString(adapter);
    text += QStringLiteral("（") + StateWord(d.State) + QStringLiteral("）");
    deviceBox_->addItem(text);
    deviceBox_->setItemData(deviceBox_->count() - 1, PathText(d.SettingPath()), Qt::ToolTipRole);
    itemPaths_.push_back(d.SettingPath());
    if (isCurrent && chosen < 0) {
      chosen = deviceBox_->count() - 1;
      shown = &d;
    }
  }
  TPortState currentState = TPortState::Free;
  if (chosen < 0) {
    // A device the settings name but no device found is: a built-in port
    // udev does not list, a pseudo-terminal, an adapter not plugged in.
    PortProbe probe(DefaultLockFolders());
    currentState = probe.State(current);
    deviceBox_->insertItem(0, PathText(current) + QStringLiteral("（") + StateWord(currentState) + QStringLiteral("）"));
    deviceBox_->setItemData(0, PathText(current), Qt::ToolTipRole);
    itemPaths_.insert(itemPaths_.begin(), current);
    chosen = 0;
  }
  deviceBox_->setCurrentIndex(chosen);

  // The reader gets the device in full; the page shows the same in its room.
  QString info = PathText(current);
  QString name = PathText(current);
  if (name.startsWith(kByIdFolder) && name.size() > kByIdFolder.size()) name = name.mid(kByIdFolder.size());
  QStringList lines{name};
  if (shown != nullptr) {
    if (!shown->AdapterName().empty()) {
      info += QStringLiteral("\n") + QString::fromStdString(shown->AdapterName());
      lines << QString::fromStdString(shown->AdapterName());
    }
    // The node its stable name leads to begins the box's item, above.
    if (shown->Path != current) info += QStringLiteral("\n= ") + PathText(shown->Path);
    info += QStringLiteral("\n") + StateWord(shown->State);
    lines << StateWord(shown->State);
  } else {
    info += QStringLiteral("\n") + StateWord(currentState);
    lines << StateWord(currentState);
  }
  deviceInfo_->setLines(lines);
  deviceBox_->setToolTip(PathText(current));
  deviceBox_->setAccessibleDescription(info);

  QSignalBlocker blockHandshake(handshake_);
  handshake_->setItemIndex(PortHandshake(profile, com) == THandshake::None ? 1 : 0);
}

void EnvironmentPage::showSimulator(const std::string& com) {
  // The settings' devices are not used in this run; nor is the simulator's
  // terminal probed, which it holds open itself and would show as in use.
  const QString pty = QString::fromStdString(simulator_(com));
  const QString state = pty.isEmpty() ? QStringLiteral("終了") : QStringLiteral("接続中");
  const QString every = QStringLiteral("この実行ではどのCOMポートもシミュレーターにつながります");
  QSignalBlocker block(deviceBox_);
  deviceBox_->clear();
  itemPaths_.clear();
  deviceBox_->addItem(QStringLiteral("シミュレーター"));
  deviceBox_->setCurrentIndex(0);
  // Four short lines fit the box at any font; the reader gets the sentence.
  QStringList lines{QStringLiteral("zeku17-sim（") + state + QStringLiteral("）")};
  if (!pty.isEmpty()) lines << pty;
  lines << QStringLiteral("全COMポート共通");
  deviceInfo_->setLines(lines);
  deviceBox_->setToolTip(every);
  deviceBox_->setAccessibleDescription(QStringLiteral("zeku17-sim ") + pty + QLatin1Char('\n') + state +
                                       QLatin1Char('\n') + every);
  QSignalBlocker blockHandshake(handshake_);
  handshake_->setItemIndex(PortHandshake(link_.form.Profile, com) == THandshake::None ? 1 : 0);
}

void EnvironmentPage::pickDevice(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= itemPaths_.size()) return;
  const std::string com = comName();
  if (itemPaths_[static_cast<std::size_t>(index)] == PortPath(link_.form.Profile, com)) return;
  if (!WritePortPath(link_.form.Profile, com, itemPaths_[static_cast<std::size_t>(index)])) writeFailed();
  showPort();
}

void EnvironmentPage::pickHandshake(int index) {
  if (!WritePortHandshake(link_.form.Profile, comName(), index == 1 ? THandshake::None : THandshake::CtsDsr))
    writeFailed();
  showPort();
}

void EnvironmentPage::writeFailed() {
  const std::string text = Cp932(TMessage::CannotWriteSettings) + ": " + link_.form.Profile.Path();
  link_.Forward([this, text] { link_.form.ErrorOut(text); });
}

}  // namespace zecon::gui
