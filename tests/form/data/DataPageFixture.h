// SPDX-License-Identifier: GPL-3.0-or-later
// A form on the scripted platform and the fake port, with what the data page
// tests share: running a session to its end, receiving a signal as the unit
// sends one, and reading the list, boxes and captions as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "support/FormFixture.h"
#include "support/PageMembers.h"

namespace zecon::test {

class DataPageTest : public FormTest {
 protected:
  // "ﾃﾞｰﾀ受信" against a unit that answers with `reply` after the handshake.
  void Receive(const std::string& reply) {
    form->Dispatch([&] { form->DataPage.DataRecClick(); });
    platform.port.Arrive("A");
    Tick();
    platform.port.Arrive(reply);
    Tick(20);
  }
  // A working signal as a reception leaves it.
  void HaveSignal(const std::string& signal) {
    form->DataPage.WorkingSignal.Set(signal);
    form->DataPage.SettingData.SetCaption(Sjis("データ有"));
  }
  void Click(FormHandler handler) { form->Dispatch([&] { handler(*form); }); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& item : form->DataPage.ListBox.Items()) lines.push_back(U8(item));
    return lines;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : platform.boxes) texts.push_back(box.text);
    return texts;
  }
  std::string Indicator() const { return U8(form->DataPage.SettingData.Caption()); }
};

}  // namespace zecon::test
