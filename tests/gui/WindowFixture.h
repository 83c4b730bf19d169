// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture the window tests share: a form on a profile in a fresh
// directory, the real main window on it, shown, and the helpers that find
// its widgets by name, turn its notebook and read its status line.
#pragma once

#include <QLabel>
#include <QString>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "gui/GuiTestSupport.h"
#include "support/FormFixture.h"

namespace zecon::test {

// The window on a platform of the given kind; the platform is built from the
// arguments given. The Qt platform is told the window, as the program does.
template <typename PlatformType>
class WindowFixtureOn : public ::testing::Test {
 protected:
  template <typename... Args>
  explicit WindowFixtureOn(Args&&... platformArgs)
      : platform(std::forward<Args>(platformArgs)...), profile(dir.File("ZeCon.ini")) {
    GuiApp();
    form = std::make_unique<TZeControll>(platform, profile);
    window = std::make_unique<gui::MainWindow>(*form);
    if constexpr (std::is_same_v<PlatformType, gui::QtPlatform>) platform.setWindow(window.get());
    window->show();
  }

  // The window's widget of that name, or null.
  template <typename W>
  W* Find(const char* name) const {
    return window->findChild<W*>(QString::fromLatin1(name));
  }
  // The same, where a missing widget is a failure of the test.
  template <typename W>
  W* Need(const char* name) const {
    W* widget = Find<W>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void Show(int page) {
    form->TabbedNotebook1.SetPage(page);
    window->sync();
  }
  QString Status() const { return window->findChild<QLabel*>(QStringLiteral("MsgOut"))->text(); }

  TempDir dir;
  PlatformType platform;
  ProfileFile profile;
  std::unique_ptr<TZeControll> form;
  std::unique_ptr<gui::MainWindow> window;
};

// The window on the Qt platform; by default no port leads anywhere.
class WindowFixture : public WindowFixtureOn<gui::QtPlatform> {
 protected:
  WindowFixture() : WindowFixtureOn([](const std::string&) { return std::string(); }) {}
  explicit WindowFixture(PosixSerialPort::Resolver resolver) : WindowFixtureOn(std::move(resolver)) {}
};

}  // namespace zecon::test
