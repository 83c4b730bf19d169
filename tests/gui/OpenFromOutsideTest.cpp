// SPDX-License-Identifier: GPL-3.0-or-later
// A registry file named from outside the window: on zecon's command line
// (the desktop entry's %f), to a ZeCon that already runs, which opens it in
// its window, and the request line that carries it there.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <signal.h>

#include <string>

#include "SingleInstance.h"
#include "form/shell/ActivationRequest.h"
#include "gui/GuiTestSupport.h"
#include "support/Environment.h"
#include "support/FormFixture.h"
#include "support/Files.h"

namespace zecon::test {
namespace {

using gui::SingleInstance;

class OpenFromOutsideTest : public ::testing::Test {
 protected:
  OpenFromOutsideTest() { GuiApp(); }

  // zecon in this test's settings folder, started from `folder`.
  void Start(QProcess& zecon, const QStringList& arguments, const std::string& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.Path().string()));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(state.Path().string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    zecon.setProcessEnvironment(env);
    zecon.setWorkingDirectory(QString::fromStdString(folder));
    zecon.start(QStringLiteral(ZECON_PROGRAM), arguments);
  }
  bool Ended(QProcess& zecon) {
    if (WaitUntil([&] { return zecon.state() == QProcess::NotRunning; })) return true;
    zecon.kill();
    zecon.waitForFinished();
    return false;
  }
  QString SocketPath() const {
    return SingleInstance::socketPathFor(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini"))));
  }

  TempDir dir;
  StateFolder state;
};

TEST(OpenRequest, ReadsWhatALaterStartSendsAndRefusesTheRest) {
  // Spaces, bytes beyond ASCII (UTF-8 and others) and a newline are all carried.
  for (const std::string& file : {std::string("/home/u/my file.txt"), std::string("/r/\xe7\x99\xbb\xe9\x8c\xb2.txt"),
                                  std::string("/r/\x82\xa0\n.txt"), std::string(kMaxOpenRequestFile, 'f')}) {
    for (const std::string& token : {std::string(), std::string("tok-1")}) {
      const std::optional<TOpenRequest> read = ParseOpenRequest(OpenRequestLine(file, token));
      ASSERT_TRUE(read.has_value()) << file.substr(0, 20);
      EXPECT_EQ(read->File, file);
      EXPECT_EQ(read->Token, token);
      EXPECT_EQ(ParseActivationRequest(OpenRequestLine(file, token)), std::nullopt) << "no activate line";
    }
  }
  for (const std::string& file : {std::string(), std::string(kMaxOpenRequestFile + 1, 'f'), std::string("a\0b", 3)})
    EXPECT_EQ(OpenRequestLine(file, ""), "") << "a name no request carries";
  EXPECT_EQ(OpenRequestLine("/a", "a b"), "open 2f61\n") << "a token that is none is left out";

  for (const std::string& line :
       {std::string("open 2f61"), std::string("open \n"), std::string("open 2f6\n"), std::string("open 2F61\n"),
        std::string("open 2f6g\n"), std::string("open 2f00\n"), std::string("open 2f61 \n"),
        std::string("open 2f61 a b\n"), std::string("open  2f61\n"), std::string("Open 2f61\n"),
        std::string("activate\n"), "open " + std::string(2 * kMaxOpenRequestFile + 2, 'a') + "\n"})
    EXPECT_EQ(ParseOpenRequest(line), std::nullopt) << line.substr(0, 24);
}

#ifdef ZECON_PROGRAM

// A later start that names a file hands it to the running one, named from
// the folder it was started in, and ends.
TEST_F(OpenFromOutsideTest, ALaterStartHandsItsFileToTheRunningOne) {
  SingleInstance first(SingleInstance::nameFor(QString::fromStdString(dir.File("ZeCon.ini"))));
  ASSERT_EQ(first.start(), SingleInstance::Start::First);
  QByteArrayList opened;
  int activations = 0;
  QObject::connect(&first, &SingleInstance::activationRequested, &first, [&] { ++activations; });
  QObject::connect(&first, &SingleInstance::openRequested, &first, [&](const QByteArray& f) { opened << f; });
  const std::string sub = dir.File("sub");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sub)));

  QProcess second;
  Start(second, {QStringLiteral("remote controls.txt")}, sub);
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(opened, QByteArrayList{QFile::encodeName(QString::fromStdString(sub + "/remote controls.txt"))});
}

// zecon FILE opens the file in place of the last one; a later zecon FILE
// opens its file in the running window. Each is then the current file, and
// the File menu's recent files, as the exit writes them.
TEST_F(OpenFromOutsideTest, ZeconOpensTheFileOnItsCommandLineAndOneALaterStartNames) {
  const std::string last = dir.File("last.txt"), first = dir.File("first.txt"), later = dir.File("later.txt");
  for (const std::string& file : {last, first, later}) WriteBytes(file, "S TV1 1 CODE None 01*\r\n");
  WriteBytes(dir.File("ZeCon.ini"), "[Com]\r\nFile=" + last + "\r\n");

  QProcess zecon;
  Start(zecon, {QStringLiteral("first.txt")}, dir.Path().string());
  ASSERT_TRUE(zecon.waitForStarted());
  const bool up = WaitUntil([&] { return QFile::exists(SocketPath()) || zecon.state() == QProcess::NotRunning; });
  ASSERT_TRUE(up && zecon.state() == QProcess::Running) << zecon.readAllStandardError().toStdString();

  QProcess second;
  Start(second, {QString::fromStdString(later)}, "/");
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  // The end by a signal writes what the exit writes, without a question.
  ASSERT_EQ(::kill(static_cast<pid_t>(zecon.processId()), SIGTERM), 0);
  ASSERT_TRUE(Ended(zecon));
  EXPECT_EQ(zecon.exitCode(), 0) << zecon.readAllStandardError().toStdString();
  ProfileFile profile(dir.File("ZeCon.ini"));
  EXPECT_EQ(profile.GetPrivateProfileString("Com", "File", ""), later);
  EXPECT_EQ(profile.GetPrivateProfileString("Recent", "File1", ""), later);
  EXPECT_EQ(profile.GetPrivateProfileString("Recent", "File2", ""), first);
}

TEST_F(OpenFromOutsideTest, MoreThanOneFileIsRefused) {
  QProcess zecon;
  Start(zecon, {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, dir.Path().string());
  ASSERT_TRUE(Ended(zecon));
  EXPECT_EQ(zecon.exitCode(), 2);
  EXPECT_TRUE(zecon.readAllStandardError().contains("one registry file"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("ZeCon.ini"))));
}

#endif

}  // namespace
}  // namespace zecon::test
