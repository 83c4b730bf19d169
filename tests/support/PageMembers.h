// SPDX-License-Identifier: GPL-3.0-or-later
// A member of the form reached the same way whichever page holds it, for a
// table of cases whose rows name handlers or controls of different pages:
// the row keeps the member pointer it names (&TDevicePage::DateSetClick,
// &TZeControll::KN1Click), and the case finds the page through the shell.
#pragma once

#include <functional>

#include "form/shell/TZeControll.h"

namespace zecon::test {

template <class Page>
Page& PageOf(TZeControll& form);
template <>
inline TZeControll& PageOf<TZeControll>(TZeControll& form) { return form; }
template <>
inline TDataPage& PageOf<TDataPage>(TZeControll& form) { return form.DataPage; }
template <>
inline TDevicePage& PageOf<TDevicePage>(TZeControll& form) { return form.DevicePage; }
template <>
inline TOperationPage& PageOf<TOperationPage>(TZeControll& form) { return form.OperationPage; }
template <>
inline TTimerPage& PageOf<TTimerPage>(TZeControll& form) { return form.TimerPage; }
template <>
inline TEnvironmentPage& PageOf<TEnvironmentPage>(TZeControll& form) { return form.EnvironmentPage; }

// A handler without arguments: form.DataPage.LearnClick(), form.KN1Click(), ...
class FormHandler {
 public:
  template <class Page>
  FormHandler(void (Page::*handler)()) : run_([handler](TZeControll& form) { (PageOf<Page>(form).*handler)(); }) {}
  void operator()(TZeControll& form) const { run_(form); }

 private:
  std::function<void(TZeControll&)> run_;
};

// A control of type Control on whichever page holds it.
template <class Control>
class FormMember {
 public:
  template <class Page>
  FormMember(Control Page::*member)
      : get_([member](TZeControll& form) -> Control& { return PageOf<Page>(form).*member; }) {}
  Control& operator()(TZeControll& form) const { return get_(form); }

 private:
  std::function<Control&(TZeControll&)> get_;
};

}  // namespace zecon::test
