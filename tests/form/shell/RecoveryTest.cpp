// SPDX-License-Identifier: GPL-3.0-or-later
// An end that cannot ask (the settings written, a changed registry kept as a
// recovery copy) and the offer of the copies at the next start, each answer.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/RecoveryCopies.h"
#include "core/registry/RegistryFile.h"
#include "core/settings/ProgramSettings.h"
#include "support/FormFixture.h"
#include "support/Environment.h"
#include "support/Files.h"

namespace zecon {
namespace {

using test::ReadBytes;
using test::WriteBytes;

const char* const kCodeLine = "SONY TV2 1 CODE Power 10*";

class RecoveryTest : public test::FormTest {
 protected:
  // A registry changed in this run: a CODE entry and a DATA entry.
  void ChangeRegistry() {
    form->DataPage.ListBox.Add(kCodeLine);
    const int slot = form->Signals.Store("0102FE0304FF");
    ASSERT_GE(slot, 0);
    form->DataPage.ListBox.Add("SONY TV2 2 DATA None " + std::to_string(slot));
    form->RegistryModified = 1;
  }
  // The next start of the program: a new form, its settings read.
  void Restart() {
    form = std::make_unique<TZeControll>(platform, profile);
    form->Dispatch([&] { form->GetParam(); });
    platform.boxes.clear();
  }
  void Offer() { form->Dispatch([&] { form->OfferRecoveryCopies(); }); }
  // The one box of an offer: caption, the three answers, the file it names.
  void ExpectOneOfferNaming(const std::string& file) {
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, "復元");
    EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::YesNoCancel);
    EXPECT_NE(platform.boxes[0].text.find(file), std::string::npos) << platform.boxes[0].text;
  }

  test::StateFolder state;
};

TEST_F(RecoveryTest, AnEndWithoutQuestionWritesTheSettingsAndKeepsTheChangedRegistry) {
  const std::string file = dir.File("registry.txt");
  WriteBytes(file, "OLD TV2 1 CODE None 11*\r\n");
  form->OpenFileName = file;
  form->EnvironmentPage.PortNum.SetItemIndex(2);
  form->OperationPage.ComboTv.SetText("SONY");
  ChangeRegistry();
  const std::string expected = BuildRegistryFile(form->DataPage.ListBox.Items(), form->Signals);

  EXPECT_EQ(form->EndWithoutQuestion(), "");
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(platform.saveRequests.empty());
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 0), 3);
  EXPECT_EQ(profile.GetPrivateProfileString("Maker", "TV", ""), "SONY");
  EXPECT_EQ(profile.GetPrivateProfileString("Com", "File", ""), file);
  EXPECT_EQ(ReadBytes(file), "OLD TV2 1 CODE None 11*\r\n") << "the file is not written without being asked";
  const auto pending = PendingRecoveryCopies();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].Kind, TRecoveryKind::Unsaved);
  EXPECT_EQ(pending[0].FileName, file);
  EXPECT_EQ(RecoveryCopyContents(pending[0]), expected);

  // Told again (a second signal): nothing more is kept.
  EXPECT_EQ(form->EndWithoutQuestion(), "");
  EXPECT_EQ(PendingRecoveryCopies().size(), 1u);
}

TEST_F(RecoveryTest, AnUnchangedRegistryOrOneAlreadyAskedAboutKeepsNoCopy) {
  form->DataPage.ListBox.Add(kCodeLine);
  EXPECT_EQ(form->EndWithoutQuestion(), "");
  EXPECT_EQ(profile.GetPrivateProfileInt("Com", "Port", 0), 1);
  EXPECT_TRUE(PendingRecoveryCopies().empty());

  // An end told after the exit's question was answered No has nothing to do.
  Restart();
  ChangeRegistry();
  platform.answers = {TMsgAnswer::No};
  form->Dispatch([&] { form->PutParam(); });
  EXPECT_EQ(form->EndWithoutQuestion(), "");
  EXPECT_TRUE(PendingRecoveryCopies().empty());
}

TEST_F(RecoveryTest, AnEndToldWhileTheExitAsksKeepsTheRegistry) {
  ChangeRegistry();
  // The session ends (the dialog is closed by the ending program) while the
  // save question is open.
  platform.whileBoxOpen = [&] {
    platform.whileBoxOpen = nullptr;
    EXPECT_EQ(form->EndWithoutQuestion(), "");
  };
  platform.answers = {TMsgAnswer::No};
  form->Dispatch([&] { form->PutParam(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(PendingRecoveryCopies().size(), 1u);
}

TEST_F(RecoveryTest, AKeptRegistryFailingToBeWrittenIsSaidNotHidden) {
  ChangeRegistry();
  // A state folder that cannot be made: a file stands where it would be.
  WriteBytes((state.Path() / "zecon").string(), "");
  const std::string failures = form->EndWithoutQuestion();
  EXPECT_NE(test::U8(failures).find("ファイル入出力エラー"), std::string::npos) << test::U8(failures);
  // What was not kept, and that the settings were.
  EXPECT_NE(test::U8(failures).find("保存されていない登録データの変更を残せませんでした。"), std::string::npos)
      << test::U8(failures);
  EXPECT_EQ(test::U8(failures).find("設定を保存できませんでした。"), std::string::npos) << test::U8(failures);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(RecoveryTest, SettingsFailingToBeWrittenAreSaidNotHidden) {
  // A folder stands where the settings file would be.
  std::filesystem::remove(profile.Path());
  std::filesystem::create_directory(profile.Path());
  const std::string failures = test::U8(form->EndWithoutQuestion());
  EXPECT_EQ(failures.rfind("設定を保存できませんでした。\nファイル入出力エラー", 0), 0u) << failures;
  EXPECT_NE(failures.find(profile.Path()), std::string::npos) << failures;
  EXPECT_TRUE(platform.boxes.empty());
}

// A copy that its program was killed while writing (here by the file size
// limit's signal, in its content) is never offered, so that no answer can
// put a torn copy over an intact file; it is removed, and the start says
// what it was.
TEST_F(RecoveryTest, ACopyTornWhileItWasWrittenIsNotOfferedButNoted) {
  const std::string file = dir.File("registry.txt");
  const std::string registry = std::string(kCodeLine) + "\r\n";
  struct Case {
    TRecoveryKind kind;
    const char* note;
  } cases[] = {{TRecoveryKind::Rewrite, "ファイルはそのままです。"}, {TRecoveryKind::Unsaved, "その変更は残っていません。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    WriteBytes(file, registry);
    const pid_t pid = ::fork();
    if (pid == 0) {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit small{};
      ::getrlimit(RLIMIT_FSIZE, &small);
      small.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &small);
      RecoveryCopy::Keep(c.kind, file, std::string(100000, 'x'));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed in the copy's content";

    ASSERT_TRUE(profile.WritePrivateProfileString("Com", "File", file));
    Restart();
    platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Yes};
    Offer();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::Ok);
    EXPECT_EQ(platform.boxes[0].caption, "復元");
    EXPECT_NE(platform.boxes[0].text.find(c.note), std::string::npos) << platform.boxes[0].text;
    EXPECT_NE(platform.boxes[0].text.find(file), std::string::npos) << platform.boxes[0].text;
    EXPECT_EQ(ReadBytes(file), registry);
    EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(RecoveryFolder()));
    // Said once: the next start has nothing to say.
    Restart();
    Offer();
    EXPECT_TRUE(platform.boxes.empty());
  }
}

// The answers to an unsaved copy: Yes loads it, No discards it, Cancel
// keeps it for a later start and loads nothing.
TEST_F(RecoveryTest, AnUnsavedCopyIsLoadedDiscardedOrKeptByTheAnswer) {
  const std::string file = dir.File("registry.txt");
  WriteBytes(file, "OLD TV2 1 CODE None 11*\r\n");
  struct Case {
    TMsgAnswer answer;
    bool loaded;
    bool copyStays;
  } cases[] = {{TMsgAnswer::Yes, true, false}, {TMsgAnswer::No, false, false}, {TMsgAnswer::Cancel, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    for (const TRecoveryEntry& entry : PendingRecoveryCopies()) DropRecoveryCopy(entry);
    form = std::make_unique<TZeControll>(platform, profile);
    form->OpenFileName = file;
    ChangeRegistry();
    ASSERT_EQ(form->EndWithoutQuestion(), "");

    ASSERT_TRUE(profile.WritePrivateProfileString("Com", "File", file));
    Restart();
    ASSERT_EQ(form->DataPage.ListBox.Count(), 1) << "the file as it is on disk";
    platform.answers = {c.answer};
    Offer();
    ASSERT_NO_FATAL_FAILURE(ExpectOneOfferNaming(file));
    EXPECT_NE(platform.boxes[0].text.find("「キャンセル」"), std::string::npos);
    if (c.loaded) {
      ASSERT_EQ(form->DataPage.ListBox.Count(), 2);
      EXPECT_EQ(form->DataPage.ListBox.Item(0), kCodeLine);
      EXPECT_EQ(form->DataPage.ListBox.Item(1), "SONY TV2 2 DATA None 0");
      EXPECT_EQ(form->Signals.Text(0), "0102FE0304FF");
      EXPECT_EQ(test::U8(form->DataPage.Total.Caption()), "2件");
      EXPECT_EQ(form->OpenFileName, file);
      EXPECT_EQ(form->RegistryModified, 1);
    } else {
      EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
      EXPECT_EQ(form->RegistryModified, 0);
    }
    EXPECT_EQ(PendingRecoveryCopies().size(), c.copyStays ? 1u : 0u);
    EXPECT_EQ(ReadBytes(file), "OLD TV2 1 CODE None 11*\r\n") << "nothing is written until the user saves";
    // Nothing but the copies themselves in the state folder.
    for (const auto& item : std::filesystem::directory_iterator(RecoveryFolder()))
      EXPECT_EQ(item.path().filename().string().rfind("unsaved-", 0), 0u) << item.path();
  }
}

TEST_F(RecoveryTest, SavingALoadedCopyOverTheFileOnDiskAsksFirst) {
  const std::string file = dir.File("registry.txt");
  WriteBytes(file, "OLD TV2 1 CODE None 11*\r\n");
  form->OpenFileName = file;
  ChangeRegistry();
  ASSERT_EQ(form->EndWithoutQuestion(), "");
  ASSERT_TRUE(profile.WritePrivateProfileString("Com", "File", file));
  Restart();
  platform.answers = {TMsgAnswer::Yes};
  Offer();
  ASSERT_EQ(form->DataPage.ListBox.Count(), 2);

  // The file may hold what another program wrote since the copy was kept.
  platform.boxes.clear();
  platform.answers = {TMsgAnswer::Cancel};
  form->Dispatch([&] { form->KS1Click(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].caption, "保存");
  EXPECT_EQ(ReadBytes(file), "OLD TV2 1 CODE None 11*\r\n");
  EXPECT_EQ(form->RegistryModified, 1);

  platform.answers = {TMsgAnswer::Yes};
  form->Dispatch([&] { form->KS1Click(); });
  EXPECT_EQ(ReadBytes(file), BuildRegistryFile(form->DataPage.ListBox.Items(), form->Signals));
  EXPECT_EQ(form->RegistryModified, 0);
}

TEST_F(RecoveryTest, AfterOneUnsavedCopyIsLoadedTheNextWaitsForALaterStart) {
  for (const char* name : {"a.txt", "b.txt"}) {
    form = std::make_unique<TZeControll>(platform, profile);
    form->OpenFileName = dir.File(name);
    ChangeRegistry();
    ASSERT_EQ(form->EndWithoutQuestion(), "");
  }
  Restart();
  platform.answers = {TMsgAnswer::Yes, TMsgAnswer::Yes};
  Offer();
  EXPECT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 2);
  EXPECT_EQ(PendingRecoveryCopies().size(), 1u);
}

// The answers to the old content of a rewrite that did not finish: Yes puts
// it back, No discards the copy, Cancel keeps both as they are.
TEST_F(RecoveryTest, ARewriteCopyIsPutBackDiscardedOrKeptByTheAnswer) {
  const std::string file = dir.File("timer.txt");
  struct Case {
    TMsgAnswer answer;
    const char* content;
    bool copyStays;
  } cases[] = {{TMsgAnswer::Yes, "old whole\r\n", false},
               {TMsgAnswer::No, "new tornwhole\r\n", false},
               {TMsgAnswer::Cancel, "new tornwhole\r\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    for (const TRecoveryEntry& entry : PendingRecoveryCopies()) DropRecoveryCopy(entry);
    RecoveryCopy::Keep(TRecoveryKind::Rewrite, file, "old whole\r\n");  // released: its writer was killed
    WriteBytes(file, "new tornwhole\r\n");
    Restart();
    platform.answers = {c.answer};
    Offer();
    ASSERT_NO_FATAL_FAILURE(ExpectOneOfferNaming(file));
    EXPECT_EQ(ReadBytes(file), c.content);
    EXPECT_EQ(PendingRecoveryCopies().size(), c.copyStays ? 1u : 0u);
    EXPECT_TRUE(platform.exceptions.empty());
  }
}

TEST_F(RecoveryTest, TheRegistryPutBackIsShownAndAFailedPutBackKeepsTheCopy) {
  const std::string file = dir.File("registry.txt");
  RecoveryCopy::Keep(TRecoveryKind::Rewrite, file, std::string(kCodeLine) + "\r\n");
  WriteBytes(file, "SONY TV2 1 CODE Pow");  // torn
  ASSERT_TRUE(profile.WritePrivateProfileString("Com", "File", file));
  Restart();
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  platform.answers = {TMsgAnswer::Yes};
  Offer();
  ASSERT_EQ(form->DataPage.ListBox.Count(), 1);
  EXPECT_EQ(form->DataPage.ListBox.Item(0), kCodeLine);
  EXPECT_EQ(form->RegistryModified, 0);

  // A file that can no longer be written where it was: said, and the copy stays.
  RecoveryCopy::Keep(TRecoveryKind::Rewrite, dir.File("gone/timer.txt"), "old");
  platform.answers = {TMsgAnswer::Yes};
  Offer();
  EXPECT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(PendingRecoveryCopies().size(), 1u);
}

// ZeCon.ini put back: the settings this run read at its start came from the
// torn file, and the exit writes them; they are read again, so the exit keeps
// what was put back (the registry it names shown too).
TEST_F(RecoveryTest, SettingsPutBackAreTheOnesTheExitWrites) {
  const std::string registry = dir.File("registry.txt");
  WriteBytes(registry, std::string(kCodeLine) + "\r\n");
  RecoveryCopy::Keep(TRecoveryKind::Rewrite, profile.Path(),
                     "[Com]\r\nPort=3\r\nFile=" + registry +
                         "\r\nSound=1\r\nFirstSend=0\r\nFirstComment=1\r\n[Maker]\r\nTV=SONY\r\n");
  WriteBytes(profile.Path(), "[Com]\r\nPo");  // torn
  Restart();
  platform.answers = {TMsgAnswer::Yes};
  Offer();
  EXPECT_EQ(form->EnvironmentPage.PortNum.ItemIndex(), 2);
  EXPECT_EQ(form->OpenFileName, registry);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
  EXPECT_EQ(form->EnvironmentPage.FirstSend.ItemIndex(), 0);
  form->Dispatch([&] { form->PutParam(); });
  const TProgramSettings after = ReadProgramSettings(profile);
  EXPECT_EQ(after.PortIndex, 2);
  EXPECT_EQ(after.File, registry);
  EXPECT_EQ(after.Sound, 1);
  EXPECT_EQ(after.FirstSend, 0);
  EXPECT_EQ(after.FirstComment, 1);
  EXPECT_EQ(after.MakerTv, "SONY");
  EXPECT_TRUE(platform.exceptions.empty());
}

}  // namespace
}  // namespace zecon
