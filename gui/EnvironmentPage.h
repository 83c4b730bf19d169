// SPDX-License-Identifier: GPL-3.0-or-later
// Notebook page 4, "環境": the port, the error sound and the two priorities,
// four radio groups whose choices the settings file keeps; beside them the
// device the chosen COM port stands for, picked from the serial devices
// found, and the port's handshake, both kept in [Ports] at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "NotebookPage.h"
#include "core/link/SerialDevices.h"

class QComboBox;
class QLabel;

namespace zecon::gui {

class DeviceLinesLabel;
class RadioGroupBox;
class SerialDeviceWatch;

class EnvironmentPage : public NotebookPage {
  Q_OBJECT
 public:
  using DeviceSource = std::function<std::vector<TSerialDevice>()>;

  EnvironmentPage(FormLink& link, QWidget* parent = nullptr, PageBuild when = PageBuild::kAtOnce);

  // Where the devices come from (udev's list unless told otherwise); the
  // list is read again at once.
  void setDeviceSource(DeviceSource source);
  // Reads the devices again and shows them with whether each is in use.
  void refreshDevices();
  // `zecon --simulator`: every COM port leads to the simulator's terminal
  // (as the function names it; empty once the simulator has ended), which
  // the page shows in place of the settings' devices.
  using SimulatorPath = std::function<std::string(const std::string& comName)>;
  void setSimulator(SimulatorPath path);

 protected:
  void build(FormLink& link) override;

 private:
  // The COM name the port choice stands at ("COM1" while it has none).
  std::string comName() const;
  // Shows the chosen port's device and handshake from the settings file.
  void showPort();
  void showSimulator(const std::string& com);
  void pickDevice(int index);
  void pickHandshake(int index);
  void writeFailed();

  FormLink& link_;
  DeviceSource source_;
  SimulatorPath simulator_;
  std::vector<TSerialDevice> devices_;
  // The setting each item of the device box stands for, in item order.
  std::vector<std::string> itemPaths_;
  QLabel* deviceLabel_ = nullptr;
  QComboBox* deviceBox_ = nullptr;
  DeviceLinesLabel* deviceInfo_ = nullptr;
  RadioGroupBox* handshake_ = nullptr;
  SerialDeviceWatch* watch_ = nullptr;
};

}  // namespace zecon::gui
