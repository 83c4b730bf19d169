// SPDX-License-Identifier: GPL-3.0-or-later
// The rules the window and zecon-cli share, run through both: the window's
// handlers on a scripted platform, the command line in-process, each over a
// fake port that answers every handshake. The same input gives the same
// refusal (the same Japanese text), or the same bytes on the wire.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CliRun.h"
#include "core/learning/Registration.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/SignalTable.h"
#include "support/FakeSerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

class SharedRules : public test::FormTest {
 protected:
  SharedRules() {
    cli.env.Port = &cliPort;
    cli.env.Lang = cli::Language::Japanese;
    // The unit answers each handshake at the next tick.
    cli.env.Ticks = [this] {
      return std::function<void()>([this] {
        if (!cliPort.written.empty() && cliPort.written.back() == 'Q' && cliPort.incoming.empty())
          cliPort.Arrive("A");
      });
    };
  }

  test::CliResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", profile.Path()});
    return cli(args);
  }
  // The refusal of a command line, without the program's name, in Japanese.
  static std::string Refusal(const test::CliResult& r) {
    const std::string prefix = "zecon-cli: ";
    std::string err = r.err.rfind(prefix, 0) == 0 ? r.err.substr(prefix.size()) : r.err;
    if (!err.empty() && err.back() == '\n') err.pop_back();
    return err;
  }

  test::FakeSerialPort cliPort;
  test::CliRun cli;
};

// ---- The device setters ------------------------------------------------------

struct SetterRow {
  const char* name;
  const char* kind;   // the name of "set"
  TEdit TDevicePage::*edit;
  void (TDevicePage::*click)();
  std::string value;
  std::string refusal;  // UTF-8; empty: sent
  std::string command;  // what goes to the unit between the handshakes
  // What the command line refuses the window's stand-in with (UTF-8; "" when
  // it sends what the window sends).
  std::string cliRefusal;
};

void PrintTo(const SetterRow& row, std::ostream* os) { *os << row.name; }

class SharedSetter : public SharedRules, public ::testing::WithParamInterface<SetterRow> {};

TEST_P(SharedSetter, TheWindowAndTheCommandLineRefuseOrSendTheSame) {
  const SetterRow& row = GetParam();
  (form->DevicePage.*row.edit).SetText(row.value);
  form->Dispatch([&] { (form->DevicePage.*row.click)(); });
  const std::string windowWire = Finish();
  const test::CliResult r = Cli({"set", row.kind, row.value});

  if (!row.refusal.empty()) {
    EXPECT_EQ(Status(), row.refusal);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Refusal(r), row.refusal);
    EXPECT_EQ(windowWire, "");
    EXPECT_EQ(cliPort.written, "") << "nothing goes to the unit";
    return;
  }
  EXPECT_EQ(windowWire, "Q" + row.command) << Status();
  if (!row.cliRefusal.empty()) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Refusal(r), row.cliRefusal);
    EXPECT_EQ(cliPort.written, "") << "a typo does not reprogram the unit";
    return;
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(cliPort.written, windowWire);
  EXPECT_EQ(r.err, "");
}

const SetterRow kSetterRows[] = {
    {"DateMonthThirteen", "date", &TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "2024/13/40",
     "日付指定に誤りがあります", "", ""},
    {"DateNoLeapDay", "date", &TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "2023/02/29",
     "日付指定に誤りがあります", "", ""},
    {"DateDayZero", "date", &TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "2024/05/00",
     "日付指定に誤りがあります", "", ""},
    {"DateLeapDay", "date", &TDevicePage::Zeku17Date, &TDevicePage::DateSetClick, "2024/02/29", "",
     "**20240229*", ""},
    {"TimeOutOfTheDay", "time", &TDevicePage::Zeku17Time, &TDevicePage::TimeSetClick, "25:61:61",
     "時刻指定に誤りがあります", "", ""},
    {"TimeSixtySeconds", "time", &TDevicePage::Zeku17Time, &TDevicePage::TimeSetClick, "12:00:60",
     "時刻指定に誤りがあります", "", ""},
    {"TimeLastSecond", "time", &TDevicePage::Zeku17Time, &TDevicePage::TimeSetClick, "23:59:59", "",
     "**235959*", ""},
    // A text that is no number: the window sends its fallback without a
    // word; the command line refuses it with the field's message.
    {"PasswordWithALetter", "password", &TDevicePage::PassWord, &TDevicePage::PassWordSetClick, "12a4", "",
     "P8065", "4桁で入力して下さい"},
    {"RatioNotANumber", "ratio", &TDevicePage::Ratio, &TDevicePage::RatioSetClick, "x", "", "E32",
     "0～9で入力して下さい"},
    {"WaitNotANumber", "wait", &TDevicePage::SendWait, &TDevicePage::SendWaitSetClick, "abc", "", "E25",
     "0.1～0.9で入力して下さい"},
    {"AdjustNotANumber", "adjust", &TDevicePage::TimeAdjS, &TDevicePage::TimeAdjSetClick, "abc", "", "E400",
     "-9.9～+9.9の範囲で入力して下さい"},
    {"AnswerNotANumber", "answer", &TDevicePage::AnsSec, &TDevicePage::AnsSecSetClick, "x", "", "E008",
     "01～19で入力して下さい"},
    // A well-formed number is refused or sent as it stands, without a note.
    {"AnswerOneDigit", "answer", &TDevicePage::AnsSec, &TDevicePage::AnsSecSetClick, "8", "", "E008", ""},
    {"AnswerOutOfRange", "answer", &TDevicePage::AnsSec, &TDevicePage::AnsSecSetClick, "20",
     "01～19で入力して下さい", "", ""},
    {"PasswordThreeDigits", "password", &TDevicePage::PassWord, &TDevicePage::PassWordSetClick, "123",
     "4桁で入力して下さい", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, SharedSetter, ::testing::ValuesIn(kSetterRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedRules, TheFallbackPasswordOfTheSettingsGoesOutFromTheWindowOnly) {
  test::WriteBytes(profile.Path(), "[Device]\r\nFallbackPassword=4711\r\n");
  form->DevicePage.PassWord.SetText("12a4");
  form->Dispatch([&] { form->DevicePage.PassWordSetClick(); });
  EXPECT_EQ(Finish(), "QP4711");
  // Under --quiet and --json as well: a script reads the status, not a note.
  const test::CliResult r = Cli({"-q", "set", "password", "12a4", "--json"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Refusal(r), "4桁で入力して下さい");
  EXPECT_EQ(r.out, "{\n  \"error\": \"4桁で入力して下さい\",\n  \"status\": 1\n}\n");
  EXPECT_EQ(cliPort.written, "");
  // A password as typed still goes out.
  EXPECT_EQ(Cli({"set", "password", "1234"}).status, 0);
  EXPECT_EQ(cliPort.written, "QP1234");
}

// ---- Registration --------------------------------------------------------------

struct RegisterRow {
  const char* name;
  std::string maker, category, number, comment;
  std::string refusal;  // UTF-8; empty: the entry is made (the CLI then asks the unit)
};

void PrintTo(const RegisterRow& row, std::ostream* os) { *os << row.name; }

class SharedRegistration : public SharedRules, public ::testing::WithParamInterface<RegisterRow> {
 protected:
  void SetUp() override {
    test::WriteBytes(dir.File("reg.txt"), "SONY TV2 1 CODE Power 10*\r\n");
    test::WriteBytes(profile.Path(), "[Com]\r\nFile=" + dir.File("reg.txt") + "\r\n");
  }
  // The window: a received signal registered by the next press on the panel.
  void RegisterInTheWindow(const RegisterRow& row) {
    form->DataPage.WorkingSignal.Set("0102FF");
    form->DataPage.SettingData.SetCaption(Cp932(TMessage::DataPresentCaption));
    form->DataPage.SettingId.SetItemIndex(0);
    form->DataPage.MakerBox.SetText(Sjis(row.maker));
    form->DataPage.Comment.SetText(Sjis(row.comment));
    form->Dispatch([&] { form->DataPage.SettingClick(); });
    form->Dispatch([&] { form->OperationPage.PressButton(std::stoi(row.number), row.category, "SONY"); });
  }
  // The refusal the window showed: a message box, else the status line.
  std::string WindowRefusal() const {
    return platform.boxes.empty() ? Status() : platform.boxes.back().text;
  }
};

TEST_P(SharedRegistration, TheWindowAndLearnRegisterRefuseTheSame) {
  const RegisterRow& row = GetParam();
  RegisterInTheWindow(row);
  const test::CliResult r =
      Cli({"learn", "--register", row.maker, row.category, row.number, "--comment", row.comment});
  if (row.refusal.empty()) {
    EXPECT_EQ(form->DataPage.ListBox.Count(), 1) << WindowRefusal();
    EXPECT_NE(cliPort.written, "") << "the unit is asked: " << r.err;
    return;
  }
  EXPECT_EQ(WindowRefusal(), row.refusal);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Refusal(r), row.refusal);
  EXPECT_EQ(cliPort.written, "") << "nothing goes to the unit";
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), "SONY TV2 1 CODE Power 10*\r\n");
}

const RegisterRow kRegisterRows[] = {
    {"TenByteComment", "SONY", "TV2", "2", "0123456789", ""},
    {"ElevenByteComment", "SONY", "TV2", "2", "0123456789A", "コメントは10バイト迄です"},
    // Five double-byte characters are ten bytes; six are twelve.
    {"FiveJapaneseCharacters", "SONY", "TV2", "2", "とても長い", ""},
    {"SixJapaneseCharacters", "SONY", "TV2", "2", "とても長いね", "コメントは10バイト迄です"},
    {"ElevenByteMaker", "ABCDEFGHIJK", "TV2", "2", "c", "メーカー名は10バイト迄です"},
    {"UserWithoutComment", "SONY", "USER", "1", "", "ユーザに登録するにはコメントを入力して下さい"},
    {"LastVtrButton", "SONY", "VTR2", "7", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, SharedRegistration, ::testing::ValuesIn(kRegisterRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedRules, AFullSignalTableGivesTheWindowsMessageOnBoth) {
  std::string file;
  for (int i = 0; i < SignalTable::kSlots; ++i) file += "SONY USER 99 DATA s" + std::to_string(i) + " 0102FF\r\n";
  test::WriteBytes(dir.File("full.txt"), file);
  form->ReadRegistry(dir.File("full.txt"));
  form->DataPage.WorkingSignal.Set("0102FF");
  form->DataPage.SettingData.SetCaption(Cp932(TMessage::DataPresentCaption));
  form->DataPage.SettingId.SetItemIndex(0);
  form->DataPage.MakerBox.SetText("SONY");
  form->Dispatch([&] { form->DataPage.SettingClick(); });
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.VolUp); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "最大登録数をオーバーしています");

  const test::CliResult r =
      Cli({"learn", "--register", "SONY", "TV2", "2", "--registry", dir.File("full.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Refusal(r), "最大登録数をオーバーしています");
  EXPECT_EQ(cliPort.written, "");
  EXPECT_EQ(test::ReadBytes(dir.File("full.txt")), file);
}

TEST_F(SharedRules, AButtonThePanelDoesNotHaveIsRefusedByBoth) {
  form->DataPage.WorkingSignal.Set("0102FF");
  form->DataPage.SettingData.SetCaption(Cp932(TMessage::DataPresentCaption));
  form->DataPage.MakerBox.SetText("SONY");
  form->Dispatch([&] { form->DataPage.SettingClick(); });
  form->Dispatch([&] { form->OperationPage.PressButton(77, "TV2", "SONY"); });
  EXPECT_EQ(Status(), "そのボタンは指定出来ません");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);

  test::WriteBytes(dir.File("reg.txt"), "");
  for (const auto& [category, number, message] :
       {std::tuple{"TV2", "77", "TV2 のボタンは 1～4 です"}, std::tuple{"TV2", "5", "TV2 のボタンは 1～4 です"},
        std::tuple{"VTR2", "8", "VTR2 のボタンは 1～7 です"}, std::tuple{"USER", "7", "USER のボタンは 1～6 です"}}) {
    const test::CliResult r = Cli({"learn", "--register", "SONY", category, number, "--comment", "c",
                                   "--registry", dir.File("reg.txt")});
    EXPECT_EQ(r.status, 1) << category << " " << number;
    EXPECT_EQ(Refusal(r), message);
    const test::CliResult send = Cli({"send", "SONY", category, number, "--registry", dir.File("reg.txt")});
    EXPECT_EQ(send.status, 1);
    EXPECT_EQ(Refusal(send), message);
  }
  EXPECT_EQ(cliPort.written, "");
  EXPECT_EQ(test::ReadBytes(dir.File("reg.txt")), "");
}

// ---- Settings ------------------------------------------------------------------

// A hand-edited File= of 89 bytes: cut to 79 it would name another file,
// which the window would load and Save overwrite. Both count it as no file.
TEST_F(SharedRules, AnOverLongFileNameIsNoFileForBoth) {
  const std::string longName = dir.File(std::string(89 - dir.File("").size(), 'r'));
  ASSERT_EQ(longName.size(), 89u);
  const std::string cutName = longName.substr(0, kFileNameLimit);
  test::WriteBytes(cutName, "SONY TV2 1 CODE Power 10*\r\n");
  test::WriteBytes(profile.Path(), "[Com]\r\nFile=" + longName + "\r\n");

  form->GetParam();
  EXPECT_EQ(form->OpenFileName, "*.txt");
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"send", "SONY", "TV2", "1"},
        std::vector<std::string>{"learn", "--register", "SONY", "TV2", "1"}}) {
    const test::CliResult r = Cli(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(Refusal(r), "登録ファイルが指定されていません (--registry)") << args[0];
  }
  EXPECT_EQ(cliPort.written, "");
  EXPECT_EQ(test::ReadBytes(cutName), "SONY TV2 1 CODE Power 10*\r\n");
}

// Port=7: the window says so and stays at COM1; the command line says so and
// opens COM1.
TEST_F(SharedRules, APortOutOfRangeMeansComOneForBoth) {
  test::WriteBytes(profile.Path(), "[Com]\r\nPort=7\r\n");
  form->GetParam();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "範囲異常です");
  EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), 0);

  const test::CliResult r = Cli({"send", "--code", "12*"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zecon-cli: ポート設定: 範囲異常です\n");
  EXPECT_EQ(cliPort.opened, std::vector<std::string>{"COM1"});
}

}  // namespace
}  // namespace zecon
