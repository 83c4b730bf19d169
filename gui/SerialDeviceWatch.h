// SPDX-License-Identifier: GPL-3.0-or-later
// Tells when a serial device comes or goes (a USB adapter plugged in or
// out): udev's monitor, read when its socket has news, in the event loop.
#pragma once

#include <QObject>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace zecon::gui {

class SerialDeviceWatch : public QObject {
  Q_OBJECT
 public:
  // Without udev's events (no udev daemon, as in a container) it stays
  // quiet; the list is then as it was when it was last read.
  explicit SerialDeviceWatch(QObject* parent = nullptr);
  ~SerialDeviceWatch() override;

  bool watching() const { return notifier_ != nullptr; }

 Q_SIGNALS:
  void changed();

 private:
  void receive();

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zecon::gui
