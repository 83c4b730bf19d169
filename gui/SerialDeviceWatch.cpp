// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialDeviceWatch.h"

#include <libudev.h>

#include <QSocketNotifier>

namespace zecon::gui {

SerialDeviceWatch::SerialDeviceWatch(QObject* parent) : QObject(parent) {
  udev_ = udev_new();
  if (udev_ == nullptr) return;
  // "udev": the events once udev has made the device nodes and their
  // by-id names, not the kernel's own, which come before them.
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_ == nullptr) return;
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0)
    return;
  const int fd = udev_monitor_get_fd(monitor_);
  if (fd < 0) return;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SerialDeviceWatch::receive);
}

SerialDeviceWatch::~SerialDeviceWatch() {
  delete notifier_;
  if (monitor_ != nullptr) udev_monitor_unref(monitor_);
  if (udev_ != nullptr) udev_unref(udev_);
}

void SerialDeviceWatch::receive() {
  // Each event is taken, or the socket would stay readable; one list read
  // after them all is enough.
  bool any = false;
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    udev_device_unref(device);
    any = true;
  }
  if (any) Q_EMIT changed();
}

}  // namespace zecon::gui
