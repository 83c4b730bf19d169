// SPDX-License-Identifier: GPL-3.0-or-later
// Code comments: the registry and settings sources, FirstComment's choice,
// setting a comment into ZeCon.ini (and reporting when that fails), and the
// up and down steps of the code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/device/CodeComment.h"
#include "support/Files.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

// Follows a code comment from its key, such as "10ROM", to the status line. CodeCommentPattern
// turns the key into the end of a registry line, RegistryCodeComment searches the lines with it,
// and ChooseCodeComment picks between that result and the comment stored in the settings file. The
// form tests then run the same path through ShowCodeComment, and the writing side through
// CmSetting, which stores a comment under the same kind of key. Some build a second form on a
// settings file of their own to reach the failures and the creation of the file.
TEST(CodeCommentPatternTest, RomAndRamKeysOnly) {
  // The leading space belongs to the pattern: without it "10*" would also match the end of a line
  // with the code "110*".
  EXPECT_EQ(CodeCommentPattern("10ROM"), " 10*");
  EXPECT_EQ(CodeCommentPattern("05RAM"), " 05#");
  EXPECT_EQ(CodeCommentPattern("10XYZ"), std::nullopt);
  EXPECT_EQ(CodeCommentPattern("10rom"), std::nullopt);
  // Keys shorter than the three-letter ending must give no pattern rather than fail.
  EXPECT_EQ(CodeCommentPattern("RO"), std::nullopt);
  EXPECT_EQ(CodeCommentPattern(""), std::nullopt);
}

TEST(RegistryCodeCommentTest, FirstLineWithARealCommentGivesMakerCategoryAndComment) {
  // The order matters: MAKER1 and MAKER2 both have a real comment for "10*", and the earlier line
  // has to win.
  const std::vector<std::string> lines = {
      "AAA TV2 1 CODE None 10*",       // passed over
      "BBB TV2 2 CODE Power 110*",     // another code
      "MAKER1 TV2 1 CODE Power 10*",
      "MAKER2 VTR2 1 CODE Later 10*",
  };
  EXPECT_EQ(RegistryCodeComment(lines, "10ROM"), "MAKER1 TV2 Power");
  EXPECT_EQ(RegistryCodeComment(lines, "10RAM"), "");
  // The button number 3 is left out of the result, as is the word CODE.
  EXPECT_EQ(RegistryCodeComment({"M USER 3 CODE " + Sjis("照明") + " 05#"}, "05RAM"), "M USER " + Sjis("照明"));
  EXPECT_EQ(RegistryCodeComment({}, "10ROM"), "");
}

// 0 asks the registry first and 1 the settings; an empty answer falls back to the other source.
TEST(ChooseCodeCommentTest, FirstCommentDecidesWhichSourceWins) {
  EXPECT_EQ(ChooseCodeComment(0, "R", "S"), "R");
  EXPECT_EQ(ChooseCodeComment(0, "", "S"), "S");
  EXPECT_EQ(ChooseCodeComment(1, "R", "S"), "S");
  EXPECT_EQ(ChooseCodeComment(1, "R", ""), "R");
  EXPECT_EQ(ChooseCodeComment(1, "", ""), "");
}

TEST(StepCodeTest, WrapsWithinZeroToNinetyNine) {
  struct Case {
    const char* text;
    int delta;
    const char* result;
  };
  // 99 + 1 is 100 and wraps to 0, and one below 0 is 99, yet "-5" goes to "-4" without wrapping.
  // "x" counts as 0. The largest 32-bit value plus 1 is 2147483648, whose last two digits give 48,
  // so the step must not overflow a signed int.
  const Case cases[] = {{"99", 1, "0"}, {"0", -1, "99"}, {"7", 1, "8"}, {"x", 1, "1"},
                        {"05", 1, "6"}, {"-5", 1, "-4"}, {"2147483647", 1, "48"}};
  for (const Case& c : cases) EXPECT_EQ(StepCode(c.text, c.delta), c.result) << c.text << " " << c.delta;
  // Only unreadable text counts as 0; an empty text throws.
  EXPECT_THROW(StepCode("", 1), EConvertError);
}

class CodeCommentFormTest : public FormTest {
 protected:
  // Kind 0 stores under ROM and 1 under RAM. CmSetting runs inside Dispatch, so a conversion error
  // ends up in platform.exceptions instead of leaving the test.
  void Set(const std::string& code, int kind, const std::string& comment) {
    form->DevicePage.CmCode.SetText(code);
    form->DevicePage.CmId.SetItemIndex(kind);
    form->DevicePage.CmComment.SetText(comment);
    form->Dispatch([&] { form->DevicePage.CmSetting(); });
  }
  std::string Stored(const std::string& key) const {
    // The default text tells a missing key from one stored with an empty value.
    return profile.GetPrivateProfileString("Comment", key, "<none>");
  }
};

TEST_F(CodeCommentFormTest, SetCommentsAreKeptInTheCommentSection) {
  Set("5", 1, "Light");
  EXPECT_EQ(Status(), "コメントを設定しました");
  // The code is padded to two digits for the key: "5" becomes "05RAM".
  EXPECT_EQ(Stored("05RAM"), "Light");
  Set("12", 0, "Lamp");
  EXPECT_EQ(Stored("12ROM"), "Lamp");
  // 表 and ソ end in the byte 0x5C; it is kept as it is.
  const std::string cp932 = Sjis("表示ソフト");
  // Guards the test data: without a 0x5C byte in it the checks below would prove nothing about
  // backslashes.
  ASSERT_NE(cp932.find('\x5C'), std::string::npos);
  Set("7", 0, cp932);
  EXPECT_EQ(Stored("07ROM"), cp932);
  // Looks at the raw bytes of the file, because reading through the profile could undo a change
  // made in writing.
  EXPECT_NE(ReadBytes(profile.Path()).find("07ROM=" + cp932), std::string::npos);
  form->EnvironmentPage.FirstComment.SetItemIndex(1);
  EXPECT_EQ(form->DevicePage.ShowCodeComment("07ROM"), cp932);
  // The controls keep their texts.
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "7");
  EXPECT_EQ(form->DevicePage.CmComment.Text(), cp932);
  EXPECT_EQ(platform.beeps, 0);
}

TEST_F(CodeCommentFormTest, EmptyCodeOrCommentIsRefusedAndNothingWritten) {
  Set("", 0, "Light");
  EXPECT_EQ(Status(), "コードを入力して下さい");
  Set("5", 0, "");
  EXPECT_EQ(Status(), "コメントを入力して下さい");
  EXPECT_EQ(platform.beeps, 2);
  // Both refusals come before any write, so the file is not even created.
  EXPECT_FALSE(std::filesystem::exists(profile.Path()));
}

TEST_F(CodeCommentFormTest, CodeThatIsNotAnIntegerShowsTheConversionError) {
  Set("x", 0, "Light");
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], "'x' は整数ではありません");
  // The conversion fails before anything is written.
  EXPECT_FALSE(std::filesystem::exists(profile.Path()));
}

TEST_F(CodeCommentFormTest, AFailedWriteIsReportedNeverShownAsDone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  // The file must exist with a value before it is made read-only, so that the old comment can be
  // seen to survive.
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "10ROM", "Old"));
  ASSERT_EQ(::chmod(profile.Path().c_str(), 0444), 0);
  Set("10", 0, "New");
  // Only the beginning is compared; what follows it is left open.
  EXPECT_TRUE(Status().starts_with("コメントを設定出来ませんでした")) << Status();
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(Stored("10ROM"), "Old");
}

TEST_F(CodeCommentFormTest, ASettingsFileThatCannotBeMadeIsReported) {
  // Its folder would have to be where a file is: fails for root as well.
  WriteBytes(dir.File("file"), "x");
  ProfileFile blocked(dir.File("file/ZeCon.ini"));
  // The second form shares the platform, so its beeps are counted there, but it has its own status
  // line, which is why MsgOut is read directly.
  TZeControll other(platform, blocked);
  other.DevicePage.CmCode.SetText("3");
  other.DevicePage.CmComment.SetText("Fan");
  other.Dispatch([&] { other.DevicePage.CmSetting(); });
  EXPECT_TRUE(U8(other.MsgOut.Caption()).starts_with("コメントを設定出来ませんでした")) << U8(other.MsgOut.Caption());
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(CodeCommentFormTest, AMissingSettingsFileAndFolderAreMade) {
  // Neither the folder "sub" nor the file exists yet, so the first write has to make both.
  ProfileFile nested(dir.File("sub/ZeCon.ini"));
  TZeControll other(platform, nested);
  other.DevicePage.CmCode.SetText("3");
  other.DevicePage.CmComment.SetText("Fan");
  other.Dispatch([&] { other.DevicePage.CmSetting(); });
  EXPECT_EQ(U8(other.MsgOut.Caption()), "コメントを設定しました");
  // CmId is left untouched, and the comment lands under ROM.
  EXPECT_EQ(nested.GetPrivateProfileString("Comment", "03ROM", ""), "Fan");
}

TEST_F(CodeCommentFormTest, UpAndDownStepTheCodeAndAnEmptyCodeIsAConversionError) {
  form->DevicePage.CmCode.SetText("99");
  form->Dispatch([&] { form->DevicePage.CmCodeUp(); });
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "0");
  form->Dispatch([&] { form->DevicePage.CmCodeDown(); });
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "99");
  form->DevicePage.CmCode.SetText("");
  form->Dispatch([&] { form->DevicePage.CmCodeUp(); });
  // The error comes before the box is written, so it stays empty instead of turning to 1.
  EXPECT_EQ(form->DevicePage.CmCode.Text(), "");
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(platform.exceptions[0], "'' は整数ではありません");
}

TEST_F(CodeCommentFormTest, ShowCodeCommentAsksTheSourcesInTheChosenOrder) {
  // Both sources get a different comment for the same code, so the text shown tells which one was
  // asked first.
  form->DataPage.ListBox.Add("MAKER1 TV2 1 CODE Power 10*");
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "10ROM", "Lamp"));
  EXPECT_EQ(U8(form->DevicePage.ShowCodeComment("10ROM")), "MAKER1 TV2 Power");
  EXPECT_EQ(Status(), "MAKER1 TV2 Power");
  form->EnvironmentPage.FirstComment.SetItemIndex(1);
  EXPECT_EQ(U8(form->DevicePage.ShowCodeComment("10ROM")), "Lamp");
  EXPECT_EQ(Status(), "Lamp");

  // Neither source: the line is cleared.
  EXPECT_EQ(form->DevicePage.ShowCodeComment("11ROM"), "");
  EXPECT_EQ(Status(), "");
  // A key that is neither ROM nor RAM leaves the line alone.
  form->MsgOut.SetCaption("kept");
  EXPECT_EQ(form->DevicePage.ShowCodeComment("10XYZ"), "");
  EXPECT_EQ(Status(), "kept");
  EXPECT_EQ(platform.beeps, 0);
}

TEST_F(CodeCommentFormTest, StoredCommentsAreShownUpToFortyBytesAndNeverHalfACharacter) {
  // Twenty characters of two bytes each, exactly the limit.
  const std::string forty = Sjis("あいうえおかきくけこさしすせそたちつてと");
  ASSERT_EQ(forty.size(), 40u);
  form->EnvironmentPage.FirstComment.SetItemIndex(1);
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "01ROM", forty));
  EXPECT_EQ(form->DevicePage.ShowCodeComment("01ROM"), forty);
  // A hand-edited value longer than a comment: cut before the character that
  // would lose its second byte.
  ASSERT_TRUE(profile.WritePrivateProfileString("Comment", "02ROM", "x" + forty));
  // With "x" in front there are 41 bytes. A cut at 40 would keep only the first byte of the last
  // character, so that character goes entirely: "x" and 19 characters, 39 bytes.
  EXPECT_EQ(form->DevicePage.ShowCodeComment("02ROM"), "x" + forty.substr(0, 38));
}

}  // namespace
}  // namespace zecon::test
