// SPDX-License-Identifier: GPL-3.0-or-later
// ReadRegistry, WriteRegistry and the File menu on real files in a
// temporary folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <algorithm>
#include <iterator>
#include <set>

#include "core/files/WholeFile.h"
#include "core/registry/RegistryFile.h"
#include "core/registry/SignalRegistry.h"
#include "form/shell/Menu.h"
#include "support/FormFixture.h"
#include "core/text/ByteText.h"
#include "support/Files.h"
#include "support/Unprivileged.h"

namespace zecon::test {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::string>;

// Zero times gives an empty string; Repeat("0A", 500) gives 1,000 characters.
std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Works on a fresh form and a temporary folder. Tests write a file with Put, read it through Load,
// and compare the list box, the signal slots and the maker boxes; for the way back they save and
// compare the file's bytes.
class RegistryFileTest : public FormTest {
 protected:
  // Binary mode keeps CR LF and LF as given. The stream is a temporary that closes at the end of
  // its statement, so the bytes are in the file before the path is returned. An existing file is
  // overwritten.
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Contents(const std::string& path) { return test::ReadBytes(path); }
  // Names in the folder other than the given ones: left-over temporary files.
  std::vector<std::string> OtherFiles(const std::set<std::string>& known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.Path()))
      if (!known.count(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
  }
  // Dispatch catches what ReadRegistry throws and records it in platform.exceptions, so a failed
  // load is checked there and does not end the test.
  void Load(const std::string& path) {
    form->Dispatch([&] { form->ReadRegistry(path); });
  }
  // A registry made the way registration makes it: lines with slot numbers.
  void Register(const std::string& prefix, const std::string& signal) {
    int slot = form->Signals.Store(signal);
    // ASSERT leaves only this helper: without a slot no line is added, and the calling test goes
    // on, already marked as failed.
    ASSERT_GE(slot, 0);
    form->DataPage.ListBox.Add(prefix + " " + std::to_string(slot));
  }
};

// Written as Shift-JIS bytes because the registry holds that encoding while this source is UTF-8.
// Some second bytes are ASCII characters, such as 0x5c, the backslash.
const std::string kSony = "\x83\x5c\x83\x6a\x81\x5b";     // ソニー
const std::string kLight = "\x93\x64\x8c\xb9";            // 電源

TEST_F(RegistryFileTest, LoadsEntriesMakersCountAndCaptions) {
  // Has to be set before the load: the captions of the Ext buttons come from the entries of the
  // maker chosen here, so Ext2 takes the comment word of its USER 2 line.
  form->OperationPage.ComboExt.SetText(kSony);
  Load(Put("r.txt",
           kSony + " USER 2 CODE " + kLight + " 01*\r\n"
           "A TV1 1 DATA None 0A0B\r\n"
           "B VTR2 3 DATA None 0C0D\r\n"
           "A TV1 1 CODE None 02*\r\n"));
  EXPECT_TRUE(platform.exceptions.empty());
  // Sorted by maker, with CODE before DATA for the same button. The Shift-JIS maker begins with
  // 0x83 and stands behind the ASCII names.
  EXPECT_EQ(form->DataPage.ListBox.Items(),
            (Items{"A TV1 1 CODE None 02*", "A TV1 1 DATA None 0", "B VTR2 3 DATA None 1",
                   kSony + " USER 2 CODE " + kLight + " 01*"}));
  EXPECT_EQ(form->Signals.SlotCount(), 2);
  EXPECT_EQ(form->Signals.Text(0), "0A0B");  // slots in file order
  EXPECT_EQ(form->Signals.Text(1), "0C0D");
  EXPECT_EQ(form->DataPage.MakerBox.Items(), (Items{"A", "B", kSony}));
  // The category decides which box lists a maker: TV goes to ComboTv, VTR to ComboVtr, USER to
  // ComboExt. A has two lines but is listed once.
  EXPECT_EQ(form->OperationPage.ComboTv.Items(), Items{"A"});
  EXPECT_EQ(form->OperationPage.ComboVtr.Items(), Items{"B"});
  EXPECT_EQ(form->OperationPage.ComboExt.Items(), Items{kSony});
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "4件");
  EXPECT_EQ(form->OperationPage.Ext2.Caption(), kLight);
  EXPECT_EQ(form->RegistryModified, 0);
}

TEST_F(RegistryFileTest, ReplacesWhatWasLoadedBefore) {
  Load(Put("a.txt", "A TV1 1 DATA None 0A\r\nA TV1 2 DATA None 0B\r\n"));
  Load(Put("b.txt", "B TV2 1 DATA None 0C\r\n"));
  EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"B TV2 1 DATA None 0"});
  EXPECT_EQ(form->DataPage.MakerBox.Items(), Items{"B"});
  // The slots start again at 0: the second file's signal does not get slot 2 behind the two of the
  // first.
  EXPECT_EQ(form->Signals.SlotCount(), 1);
  EXPECT_EQ(form->Signals.Text(0), "0C");
}

// The kind is compared with case, so "data" makes no entry, while the maker is taken from the line
// all the same. The line is dropped without a message.
TEST_F(RegistryFileTest, KindInLowerCaseSkipsTheLineButListsItsMaker) {
  Load(Put("r.txt", "Low TV2 1 data None 0A0B\r\nX TV2 1 CODE None 01*\r\n"));
  EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"X TV2 1 CODE None 01*"});
  EXPECT_EQ(form->DataPage.MakerBox.Items(), (Items{"Low", "X"}));
  EXPECT_EQ(form->OperationPage.ComboTv.Items(), (Items{"Low", "X"}));
  EXPECT_TRUE(platform.boxes.empty());
}

// An entry with number 99 stays in the list, and so in the next save, but its maker is offered in
// no box.
TEST_F(RegistryFileTest, SaveOnlyLineLoadsWithoutItsMaker) {
  Load(Put("r.txt", "Keep USER 99 DATA Lamp 0A0B\r\n"));
  EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"Keep USER 99 DATA Lamp 0"});
  EXPECT_EQ(form->DataPage.MakerBox.Count(), 0);
  EXPECT_EQ(form->OperationPage.ComboExt.Count(), 0);
}

TEST_F(RegistryFileTest, DataLinesPastThreeHundredEachBringAMessage) {
  std::string file;
  // Each signal carries its line number, so the last slot can be checked: slot 299 must hold
  // "0A299", the signal of the 300th line.
  for (int i = 0; i < 302; ++i) file += "M TV1 " + std::to_string(i) + " DATA None 0A" + std::to_string(i) + "\r\n";
  file += "Z TV2 1 CODE None 01*\r\n";
  Load(Put("r.txt", file));
  // 302 DATA lines meet 300 slots, so two lines bring a message each and are left out.
  ASSERT_EQ(platform.boxes.size(), 2u);
  for (const auto& box : platform.boxes) {
    EXPECT_EQ(box.text, "登録数オーバーしています");
    EXPECT_EQ(box.caption, "エラー");
    EXPECT_EQ(box.buttons, TMsgButtons::Ok);
  }
  EXPECT_EQ(form->Signals.SlotCount(), 300);
  // 300 DATA entries and the CODE line after them, which needs no slot and therefore still loads
  // when the slots are used up.
  EXPECT_EQ(form->DataPage.ListBox.Count(), 301);
  EXPECT_EQ(form->DataPage.ListBox.Items().back(), "Z TV2 1 CODE None 01*");
  EXPECT_EQ(form->Signals.Text(299), "0A299");
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "301件");
}

TEST_F(RegistryFileTest, EntryLinesAreCutAt255Bytes) {
  const std::string longCode(300, '1');
  const std::string longMaker(250, 'M');
  // The CODE line has 18 bytes before its code, so 237 of the 300 digits remain. The first five
  // words of the DATA line alone take 266 bytes; it is left out, since a cut slot number could
  // point at another entry's signal.
  Load(Put("r.txt", "A TV1 1 CODE None " + longCode + "\r\n" +
                        longMaker + " TV1 1 DATA None 0A0B\r\n" +
                        "B TV1 1 DATA None 0C\r\n"));
  ASSERT_EQ(form->DataPage.ListBox.Count(), 2);
  EXPECT_EQ(form->DataPage.ListBox.Item(0), ("A TV1 1 CODE None " + longCode).substr(0, 255));
  // A DATA line too long for its slot number is not cut into another entry's slot.
  EXPECT_EQ(form->DataPage.ListBox.Item(1), "B TV1 1 DATA None 0");
  // The line left out has not used up a slot, so B gets slot 0.
  EXPECT_EQ(form->Signals.SlotCount(), 1);
  EXPECT_EQ(form->Signals.Text(0), "0C");
}

TEST_F(RegistryFileTest, MissingOrUnreadableFileEmptiesTheRegistryAndFails) {
  const std::string good = Put("good.txt", "A TV1 1 CODE None 01*\r\nU USER 1 CODE One 01*\r\n");
  fs::create_directory(dir.File("folder.txt"));
  // A missing file, a folder and a name beginning with "*", which stands for no file.
  for (const std::string& bad : {dir.File("missing.txt"), dir.File("folder.txt"), std::string("*.txt")}) {
    form->OperationPage.ComboExt.SetText("U");
    // Each round starts from a loaded registry, so that the emptying and the captions left
    // standing can both be seen.
    Load(good);
    ASSERT_EQ(form->DataPage.ListBox.Count(), 2);
    ASSERT_EQ(form->OperationPage.Ext1.Caption(), "One");
    platform.exceptions.clear();

    Load(bad);
    ASSERT_EQ(platform.exceptions.size(), 1u) << bad;
    EXPECT_NE(platform.exceptions[0].find("ファイル"), std::string::npos);
    EXPECT_NE(platform.exceptions[0].find(bad), std::string::npos);
    // A failed load does not bring the previous entries back: the list, the makers and the slots
    // are empty afterwards.
    EXPECT_EQ(form->DataPage.ListBox.Count(), 0) << bad;
    EXPECT_EQ(form->DataPage.MakerBox.Count(), 0);
    EXPECT_EQ(form->Signals.SlotCount(), 0);
    // Not refreshed: the load did not complete.
    EXPECT_EQ(U8(form->DataPage.Total.Caption()), "2件");
    EXPECT_EQ(form->OperationPage.Ext1.Caption(), "One");
  }
}

// A device, a pipe without writer, a folder and a file larger than any
// registry are refused with their reason, as a missing file is, before a
// byte is taken; none of them is touched.
TEST_F(RegistryFileTest, WhatIsNoRegistryFileIsRefusedWithItsReason) {
  // A plain open for reading would wait until a writer came and hang the test, so the kind of file
  // has to be found out without such a wait.
  ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
  fs::create_directory(dir.File("folder.txt"));
  const std::string huge = dir.File("huge.txt");
  // Sparse: as large as it says, without the disk space.
  fs::resize_file(Put("huge.txt", "A TV1 1 CODE None 01*\r\n"), kRegistryFileLimit + 1);
  // The file is one byte over the limit, the smallest size that must be refused, and the message
  // names the limit itself.
  const std::string limit = "ファイルが上限の " + std::to_string(kRegistryFileLimit) + " バイトを超えています";
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", kNotARegularFileText},
      {dir.File("fifo.txt"), kNotARegularFileText},
      {dir.File("folder.txt"), kNotARegularFileText},
      {huge, limit},
  };
  for (const auto& [path, reason] : cases) {
    platform.exceptions.clear();
    Load(path);
    ASSERT_EQ(platform.exceptions.size(), 1u) << path;
    const std::string& text = platform.exceptions[0];
    EXPECT_NE(text.find(reason), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_EQ(form->DataPage.ListBox.Count(), 0) << path;
  }
  // The pipe must still be a pipe and the large file must keep its size: refusing a path changes
  // nothing on disk.
  EXPECT_TRUE(fs::is_fifo(dir.File("fifo.txt")));
  EXPECT_EQ(fs::file_size(huge), kRegistryFileLimit + 1);
  EXPECT_EQ(form->RegistryModified, 0);
}

TEST_F(RegistryFileTest, JunkAndHugeLinesLoadOnlyWellFormedEntries) {
  std::string junk;
  // A fixed seed gives the same junk in every run. Unsigned arithmetic wraps around by definition,
  // so the generator has no undefined overflow.
  unsigned state = 99;
  for (int i = 0; i < 100000; ++i) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after a few steps.
    char c = static_cast<char>(state >> 16);
    junk.push_back(c == '\x1a' ? 'x' : c);  // a Ctrl-Z would end the file here
  }
  // The first CR LF ends the last junk line. Then come a line of 10,000 words, a DATA line with a
  // signal of 4,000,000 characters, and a good line that must load in spite of what stands before
  // it.
  junk += "\r\n" + Repeat("w ", 10000) + "\r\nM TV1 1 DATA x " + Repeat("0A", 2000000) +
          "\r\nOK TV1 1 CODE None 01*\r\n";
  Load(Put("junk.bin", junk));
  EXPECT_TRUE(platform.exceptions.empty());
  // Only a lower bound, as the other long lines may or may not yield an entry; what counts is that
  // each listed line is well formed.
  ASSERT_GE(form->DataPage.ListBox.Count(), 1);
  EXPECT_NE(std::find(form->DataPage.ListBox.Items().begin(), form->DataPage.ListBox.Items().end(),
                      "OK TV1 1 CODE None 01*"),
            form->DataPage.ListBox.Items().end());
  for (const auto& line : form->DataPage.ListBox.Items()) {
    EXPECT_LE(line.size(), 255u);
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // The rule for a listed line: six words, the fourth being CODE or DATA. The code that looks up
    // a button relies on these positions.
    ASSERT_EQ(w.size(), 6u) << line;
    EXPECT_TRUE(w[3] == "CODE" || w[3] == "DATA");
  }
}

// A file saved by a Unix editor: lines end with a lone LF. It loads whole,
// and the next Save writes every entry back (with CR LF).
TEST_F(RegistryFileTest, FileWithLfLineEndsLoadsAndSavesWhole) {
  // The empty line between the second and third entry is passed over and not counted.
  const std::string path = Put("unix.txt",
                               "B TV1 1 CODE None 01*\nA TV2 1 DATA Light 0A0B\n\nC USER 1 CODE One 03*\n");
  form->OperationPage.ComboExt.SetText("C");
  Load(path);
  ASSERT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(form->DataPage.ListBox.Items(),
            (Items{"A TV2 1 DATA Light 0", "B TV1 1 CODE None 01*", "C USER 1 CODE One 03*"}));
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "3件");
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "One");

  // Save writes to the file named here, so the test sets it to the path it has just loaded.
  form->OpenFileName = path;
  form->Dispatch([&] { form->KS1Click(); });
  EXPECT_EQ(Contents(path),
            "A TV2 1 DATA Light 0A0B\r\nB TV1 1 CODE None 01*\r\nC USER 1 CODE One 03*\r\n");
}

// A line that fits in 255 bytes with slot "0" gets slot "10" after a save
// and reload when ten DATA lines sort before it: it keeps its whole slot
// number and still loads, however often this is repeated.
TEST_F(RegistryFileTest, EveryLineASaveWritesReadsBack) {
  // The 15 bytes are the 13 of "Z TV1 1 DATA ", the space after the comment and one digit of the
  // slot. With slot 0 the line is exactly 255 bytes long.
  const std::string prefix = "Z TV1 1 DATA " + std::string(255 - 15, 'c') + " ";
  ASSERT_EQ((prefix + "0").size(), 255u);
  std::string file = prefix + "0A0B\r\n";
  // These lines follow the long one in the file but sort before it. On the first load the long
  // line therefore has slot 0 yet stands last in the list.
  for (int i = 0; i < 10; ++i) file += "A TV1 " + std::to_string(i + 1) + " DATA None 0" + std::to_string(i) + "\r\n";
  const std::string path = Put("long.txt", file);
  Load(path);
  ASSERT_EQ(form->DataPage.ListBox.Count(), 11);
  EXPECT_EQ(form->DataPage.ListBox.Item(10), prefix + "0");

  // The first round moves the long line from slot 0 to slot 10, because the save writes in list
  // order and the load counts anew. The second round shows that it then stays there.
  for (int round = 0; round < 2; ++round) {
    form->Dispatch([&] { form->WriteRegistry(path); });
    Load(path);
    ASSERT_TRUE(platform.exceptions.empty());
    ASSERT_EQ(form->DataPage.ListBox.Count(), 11) << "round " << round;
    // This line is 256 bytes long. The slot number is kept whole past the limit, since "1" instead
    // of "10" would fetch another entry's signal.
    EXPECT_EQ(form->DataPage.ListBox.Item(10), prefix + "10");
    EXPECT_EQ(form->Signals.Text(10), "0A0B");
  }
}

// Lines whose first five words do not fit in 255 bytes would be cut into
// lines of fewer than six words, which no reload takes: they are skipped at
// once (their makers still listed).
TEST_F(RegistryFileTest, LineWhoseFirstFiveWordsDoNotFitIsSkipped) {
  // 240 bytes of maker, 12 for " TV1 1 CODE " and 10 of comment make 262, so the cut would fall
  // before the sixth word.
  const std::string maker(240, 'M');
  Load(Put("r.txt", maker + " TV1 1 CODE " + std::string(10, 'c') + " 01*\r\n" +
                        maker + " TV1 1 DATA " + std::string(10, 'c') + " 0A\r\n" +
                        "B TV1 1 CODE None 02*\r\n"));
  EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"B TV1 1 CODE None 02*"});
  // The skipped DATA line must not occupy a slot either.
  EXPECT_EQ(form->Signals.SlotCount(), 0);
  EXPECT_EQ(form->OperationPage.ComboTv.Items(), (Items{"B", maker}));
}

// The DATA entries of one button stand in the order of their slots, by
// number, so that a save and a reload, which number the slots anew in list
// order, give the same order: the button sends the same signal as before.
TEST_F(RegistryFileTest, DataEntriesOfAButtonKeepTheirOrderAcrossSaveAndReload) {
  std::vector<std::string> signals;
  // Twelve entries, so that slots 10 and 11 exist: compared as text they would stand between 1 and
  // 2, and the next load would number them in that wrong order.
  for (int i = 0; i < 12; ++i) {
    signals.push_back("0A" + std::to_string(10 + i));
    Register("M TV2 1 DATA None", signals.back());
  }
  form->DataPage.ListBox.Add("M TV2 1 CODE None 01*");
  // Reads the signals in list order, taking each slot number from behind the line's last space.
  // Comparing signals and not lines keeps the check independent of the slot numbers.
  auto listedSignals = [&] {
    std::vector<std::string> out;
    for (const std::string& line : form->DataPage.ListBox.Items())
      if (line.find(" DATA ") != std::string::npos)
        out.emplace_back(form->Signals.Text(std::stoi(line.substr(line.rfind(' ') + 1))));
    return out;
  };
  ASSERT_EQ(listedSignals(), signals);
  // Added last but listed first: the CODE entry of a button stands before its DATA entries.
  EXPECT_EQ(form->DataPage.ListBox.Item(0), "M TV2 1 CODE None 01*");

  const std::string path = dir.File("order.txt");
  for (int round = 0; round < 2; ++round) {
    form->Dispatch([&] { form->WriteRegistry(path); });
    Load(path);
    EXPECT_EQ(listedSignals(), signals) << "round " << round;
  }
  // The signal a press with DATA first sends: the first DATA entry.
  form->EnvironmentPage.FirstSend.SetItemIndex(0);
  // Called with number, category and maker directly. The CODE entry comes first and the DATA
  // entries after it, so with DATA first the press takes "0A10", and the text becomes
  // "U990A1099#".
  form->Dispatch([&] { form->OperationPage.PressButton(1, "TV2", "M"); });
  EXPECT_EQ(std::string(form->Engine.SendText.View()), "U99" + signals[0] + "99#");
}

// Loading sorts once at the end; the list, the slots and the maker lists are
// what adding the lines one by one in file order gives.
TEST_F(RegistryFileTest, UnsortedFileLoadsAsAddingLineByLineWould) {
  std::string file;
  // The reference: a box with the registry's own order that is kept sorted while the lines are
  // added one at a time.
  TListBox expected;
  expected.SetOrder(RegistryLineLess);
  expected.SetSorted(true);
  std::vector<std::string> makers;
  unsigned state = 7;
  int slot = 0;
  for (int i = 0; i < 400; ++i) {
    state = state * 1103515245u + 12345u;
    // Seven digits with "m" or "M" give 14 spellings of 7 makers, so many lines differ from
    // another maker only in case.
    const std::string maker = std::string(1, static_cast<char>((state >> 16) % 2 ? 'm' : 'M')) +
                              std::to_string((state >> 8) % 7);
    const std::string prefix = maker + " TV1 " + std::to_string((state >> 12) % 3 + 1);
    if (i % 3 == 0) {
      file += prefix + " DATA None 0A" + std::to_string(i) + "\r\n";
      // Slots are counted in file order, whatever place the line takes in the sorted list.
      expected.Add(prefix + " DATA None " + std::to_string(slot++));
    } else {
      file += prefix + " CODE None " + std::to_string(i % 5) + "*\r\n";
      // With 14 spellings, 3 buttons and 5 codes there are at most 210 different CODE lines, but
      // 266 are made. Some are therefore equal, and loading must treat them as Add does.
      expected.Add(prefix + " CODE None " + std::to_string(i % 5) + "*");
    }
    bool known = false;
    // The first spelling met stands for the maker: once "M3" is known, "m3" is not listed as well.
    for (const std::string& m : makers) known = known || EqualsIgnoringAsciiCase(m, maker);
    if (!known) makers.push_back(maker);
  }
  std::sort(makers.begin(), makers.end());
  Load(Put("unsorted.txt", file));
  EXPECT_EQ(form->DataPage.ListBox.Items(), expected.Items());
  EXPECT_EQ(form->DataPage.MakerBox.Items(), makers);
  EXPECT_EQ(form->OperationPage.ComboTv.Items(), makers);
}

// ---- Writing ------------------------------------------------------------------

TEST_F(RegistryFileTest, WritesCrLfLinesWithSignalsInListOrder) {
  // B is stored first and so has slot 0, while A is written first. Each line must find its signal
  // by slot number and not by its place in the list.
  Register("B TV1 1 DATA None", "0C0D");
  Register("A TV1 1 DATA None", "0A0B");
  form->DataPage.ListBox.Add("A TV1 1 CODE None 01*");
  std::string path = dir.File("out.txt");
  form->Dispatch([&] { form->WriteRegistry(path); });
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(Contents(path),
            "A TV1 1 CODE None 01*\r\nA TV1 1 DATA None 0A0B\r\nB TV1 1 DATA None 0C0D\r\n");
  EXPECT_TRUE(OtherFiles({"out.txt", "ZeCon.ini"}).empty());
}

TEST_F(RegistryFileTest, SaveThenLoadGivesTheSameLines) {
  const std::string longSignal = Repeat("0A1B", 275);  // 1,100 characters
  // Takes slot 0 and is freed again below, so the entries use slots 1 to 3. The reload hands out 0
  // to 2, which shows that the file holds signals and no old slot numbers.
  form->Signals.Store("unused");
  Register(kSony + " TV2 1 DATA " + kLight, longSignal);
  Register("M USER 3 DATA Light", "FE01230A");
  Register("Keep USER 99 DATA \x82\xa0", "0102");
  form->DataPage.ListBox.Add(kSony + " TV2 1 CODE None 01*");
  form->DataPage.ListBox.Add("M TV1 10 CODE None 10#");
  form->Signals.Free(0);
  // A copy, because the load further down replaces the contents of the list.
  Items before = form->DataPage.ListBox.Items();
  std::vector<std::string> signalsBefore;
  for (const auto& line : before)
    if (line.find(" DATA ") != std::string::npos)
      signalsBefore.emplace_back(form->Signals.Text(std::stoi(line.substr(line.rfind(' ') + 1))));

  std::string path = dir.File("round.txt");
  form->Dispatch([&] { form->WriteRegistry(path); });
  Load(path);
  ASSERT_TRUE(platform.exceptions.empty());

  // Same lines, DATA slots handed out anew from 0 in list order.
  const Items& after = form->DataPage.ListBox.Items();
  ASSERT_EQ(after.size(), before.size());
  int slot = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].find(" DATA ") == std::string::npos) {
      EXPECT_EQ(after[i], before[i]);
      continue;
    }
    // Everything up to the last space must be unchanged; only the slot number behind it may
    // differ.
    std::string prefix = before[i].substr(0, before[i].rfind(' ') + 1);
    EXPECT_EQ(after[i], prefix + std::to_string(slot));
    // Both sides follow list order, so the nth DATA line before the save belongs to slot n after
    // the reload.
    EXPECT_EQ(form->Signals.Text(slot), signalsBefore[static_cast<std::size_t>(slot)]);
    ++slot;
  }
  EXPECT_EQ(form->Signals.Text(2), longSignal);  // Keep and M sort before the Shift-JIS maker

  // Written again, the file is the same bytes.
  std::string again = dir.File("again.txt");
  form->Dispatch([&] { form->WriteRegistry(again); });
  EXPECT_EQ(Contents(again), Contents(path));
}

TEST_F(RegistryFileTest, SaveWithThePatternFailsAndKeepsTheFlag) {
  form->DataPage.ListBox.Add("A TV1 1 CODE None 01*");
  form->RegistryModified = 1;
  // A form that has not opened a file yet still holds the pattern as its name.
  ASSERT_EQ(form->OpenFileName, "*.txt");
  form->Dispatch([&] { form->KS1Click(); });
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_NE(platform.exceptions[0].find("*.txt"), std::string::npos);
  EXPECT_EQ(form->RegistryModified, 1);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 1);
  // The pattern is a relative name, so a file written by mistake would appear in the working
  // directory; the next check covers the temporary folder.
  EXPECT_FALSE(fs::exists("*.txt"));
  EXPECT_TRUE(OtherFiles({"ZeCon.ini"}).empty());
}

// Only a name that begins with "*" stands for no file: "?" and "*" inside a
// name are a file's own characters, which it is loaded and saved under.
TEST_F(RegistryFileTest, NamesWithWildcardCharactersAreFiles) {
  // The wildcard characters stand behind the first character, or behind a bracket, so each of
  // these is an ordinary name on this platform.
  for (const std::string name : {"a?.txt", "b*c.txt", "[x]*?.txt"}) {
    const std::string path = Put(name, "A TV1 1 CODE None 01*\r\n");
    Load(path);
    ASSERT_TRUE(platform.exceptions.empty()) << name << ": " << platform.exceptions[0];
    EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"A TV1 1 CODE None 01*"}) << name;

    form->DataPage.ListBox.Add("B TV1 1 CODE None 02*");
    form->RegistryModified = 1;
    form->OpenFileName = path;
    // Saving goes back to the same name, and the flag is cleared only because the write succeeded.
    form->Dispatch([&] { form->KS1Click(); });
    ASSERT_TRUE(platform.exceptions.empty()) << name << ": " << platform.exceptions[0];
    EXPECT_EQ(form->RegistryModified, 0) << name;
    EXPECT_EQ(Contents(path), "A TV1 1 CODE None 01*\r\nB TV1 1 CODE None 02*\r\n") << name;
  }
}

TEST_F(RegistryFileTest, FailedSavesKeepTheFlagAndLeaveNoTemporaryFile) {
  form->DataPage.ListBox.Add("A TV1 1 CODE None 01*");
  // A folder with a file in it cannot be replaced by a rename, so the save has to fail at its last
  // step at the latest.
  fs::create_directory(dir.File("target.txt"));
  Put("target.txt/inside", "x");
  // The parent folder is missing, the target is a folder, and the name is empty. Each must give
  // one exception and leave the flag set.
  for (const std::string& name : {dir.File("no/such/folder.txt"), dir.File("target.txt"), std::string()}) {
    platform.exceptions.clear();
    form->RegistryModified = 1;
    form->OpenFileName = name;
    form->Dispatch([&] { form->KS1Click(); });
    EXPECT_EQ(platform.exceptions.size(), 1u) << name;
    EXPECT_EQ(form->RegistryModified, 1) << name;
  }
  EXPECT_TRUE(fs::is_directory(dir.File("target.txt")));
  EXPECT_EQ(Contents(dir.File("target.txt/inside")), "x");
  EXPECT_TRUE(OtherFiles({"ZeCon.ini", "target.txt"}).empty());
}

// Holds the file size limit for the test's process, so that a write fails
// part-way even for root; restores it afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise it again
    // without special rights.
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Raises the limit before the signal gets its old handler back, so no write in between can hit
  // the low limit and end the process.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  // Must be checked before use: if the limit was not set, the save would go through and the test
  // would prove nothing.
  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
  bool ok_ = false;
};

TEST_F(RegistryFileTest, WriteFailingPartWayKeepsTheOldFile) {
  const std::string old = "OLD TV1 1 CODE None 01*\r\n";
  std::string path = Put("keep.txt", old);
  // 40 signals of 1,000 characters make more than 40,000 bytes, far beyond the 4,096 allowed, so
  // the write breaks off after it has begun.
  for (int i = 0; i < 40; ++i) Register("M TV1 " + std::to_string(i) + " DATA None", Repeat("0A", 500));
  form->OpenFileName = path;
  form->RegistryModified = 1;
  {
    // Lives only inside these braces, so the checks that follow run under the normal limit.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Ok());
    form->Dispatch([&] { form->KS1Click(); });
  }
  ASSERT_EQ(platform.exceptions.size(), 1u);
  EXPECT_NE(platform.exceptions[0].find("keep.txt"), std::string::npos);
  // The old bytes are complete, which would not hold if the save had written straight into the
  // existing file.
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(form->RegistryModified, 1);
  EXPECT_TRUE(OtherFiles({"ZeCon.ini", "keep.txt"}).empty());
}

TEST_F(RegistryFileTest, SaveKeepsPermissionsAndLinks) {
  std::string real = Put("real.txt", "old\r\n");
  // Mode 0640: under the common umask 022 a newly created file would get 0644 and fail the
  // comparison at the end.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, dir.File("link.txt"));
  form->DataPage.ListBox.Add("A TV1 1 CODE None 01*");
  // Written through the link. The new text has to reach real.txt, and the link must survive; a
  // rename onto the link's own name would put a plain file in its place.
  form->Dispatch([&] { form->WriteRegistry(dir.File("link.txt")); });
  ASSERT_TRUE(platform.exceptions.empty());
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(Contents(real), "A TV1 1 CODE None 01*\r\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RegistryFileTest, ReadOnlyFileIsNotReplaced) {
  std::string path = Put("ro.txt", "old\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  form->DataPage.ListBox.Add("A TV1 1 CODE None 01*");
  // Root may write any file: the save runs as a user who may not.
  EXPECT_FALSE(RunUnprivileged([&] {
    // Called without Dispatch, so a refused write leaves by an exception and the line that returns
    // true is not reached.
    form->WriteRegistry(path);
    return true;
  }));
  EXPECT_EQ(Contents(path), "old\r\n");
}

// ---- File menu ------------------------------------------------------------------

class FileMenuTest : public RegistryFileTest {
 protected:
  // Gives every field that New has to clear a value: two entries, one stored signal, the input
  // fields and the text of the four maker boxes. The boxes and the flag are set after the load, so
  // that the load cannot change them.
  void Fill() {
    form->OperationPage.ComboExt.SetText("U");
    Load(Put("start.txt", "U USER 1 DATA One 0A0B\r\nT TV1 2 CODE None 01*\r\n"));
    form->DataPage.SettingData.SetCaption(Sjis("データ有"));
    form->DataPage.SettingCode.SetText("01*");
    form->DataPage.Comment.SetText("c");
    for (TComboBox* c : {&form->DataPage.MakerBox, &form->OperationPage.ComboTv, &form->OperationPage.ComboVtr, &form->OperationPage.ComboExt})
      c->SetText("U");
    form->RegistryModified = 1;
    form->OpenFileName = dir.File("start.txt");
  }
};

TEST_F(FileMenuTest, NewAsksFirstAndCancelChangesNothing) {
  Fill();
  // The fake platform hands out queued answers to the message boxes, so the answer must be waiting
  // before the menu command runs.
  platform.answers.push_back(TMsgAnswer::Cancel);
  form->Dispatch([&] { form->KN1Click(); });
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "今のデータを全て初期化してもかまいませんか？");
  EXPECT_EQ(platform.boxes[0].caption, "新規");
  EXPECT_EQ(platform.boxes[0].buttons, TMsgButtons::OkCancel);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 2);
  EXPECT_EQ(form->Signals.SlotCount(), 1);
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "One");
  EXPECT_EQ(form->DataPage.Comment.Text(), "c");
  EXPECT_EQ(U8(form->DataPage.SettingData.Caption()), "データ有");
}

TEST_F(FileMenuTest, NewWithOkEmptiesEverything) {
  Fill();
  platform.answers.push_back(TMsgAnswer::Ok);
  form->Dispatch([&] { form->KN1Click(); });
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
  EXPECT_EQ(form->Signals.SlotCount(), 0);
  EXPECT_EQ(U8(form->DataPage.Total.Caption()), "0件");
  EXPECT_EQ(U8(form->DataPage.SettingData.Caption()), "データ無");
  EXPECT_EQ(form->DataPage.SettingCode.Text(), "");
  EXPECT_EQ(form->DataPage.Comment.Text(), "");
  for (TComboBox* c : {&form->DataPage.MakerBox, &form->OperationPage.ComboTv, &form->OperationPage.ComboVtr, &form->OperationPage.ComboExt}) {
    EXPECT_EQ(c->Text(), "") << c->Name();
    EXPECT_EQ(c->Count(), 0) << c->Name();
  }
  EXPECT_EQ(form->OperationPage.Ext1.Caption(), "");
  EXPECT_EQ(form->RegistryModified, 1);  // New leaves the flag
  // The file name stays as well, so the next Save goes to the file that was current before New.
  EXPECT_EQ(form->OpenFileName, dir.File("start.txt"));
}

// New and Open replace the registry a press mode was begun on: both end both
// modes, so that the next press sends instead of registering an entry without
// a maker or signal. Cancelled, they leave the modes as they are.
TEST_F(FileMenuTest, NewAndOpenEndBothPressModes) {
  const std::string other = Put("other.txt", "O TV2 1 CODE None 03*\r\n");
  struct Case {
    const char* name;
    std::function<void()> answer;  // queues the dialog's answer
    void (TZeControll::*handler)();
    std::uint8_t modesAfter;
  };
  // Fill leaves the flag for unsaved changes set, so the Open that succeeds needs two answers: No
  // to the question about saving, then the file. The last case queues nothing and counts as
  // cancelled.
  const Case cases[] = {
      {"New", [&] { platform.answers.push_back(TMsgAnswer::Ok); }, &TZeControll::KN1Click, 0},
      {"Open", [&] { platform.answers.push_back(TMsgAnswer::No); platform.openFiles.push_back(other); },
       &TZeControll::KO1Click, 0},
      {"New cancelled", [&] { platform.answers.push_back(TMsgAnswer::Cancel); }, &TZeControll::KN1Click, 1},
      {"Open cancelled", [] {}, &TZeControll::KO1Click, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill();
    form->RegisterMode = 1;
    form->CodeEntryMode = 1;
    // Queued after Fill and right before the command, so each round uses its own answers.
    c.answer();
    form->Dispatch([&] { (form.get()->*c.handler)(); });
    EXPECT_EQ(form->RegisterMode, c.modesAfter);
    EXPECT_EQ(form->CodeEntryMode, c.modesAfter);
  }

  // After New, a press registers nothing: the list stays empty.
  Fill();
  form->RegisterMode = 1;
  platform.answers.push_back(TMsgAnswer::Ok);
  form->Dispatch([&] { form->KN1Click(); });
  // With the mode still on, this press would add a line to the empty list; with it ended, the
  // press only looks for an entry and finds none.
  form->Dispatch([&] { form->OperationPage.ChClick(&form->OperationPage.Ch1); });
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
}

TEST_F(FileMenuTest, OpenLoadsTheChosenFileAndMakesItCurrent) {
  std::string other = Put("other.txt", "O TV2 1 CODE None 03*\r\n");
  // This file does not exist and is not read; its name is only what the open dialog must propose.
  form->OpenFileName = dir.File("before.txt");
  form->RegistryModified = 1;
  platform.answers.push_back(TMsgAnswer::No);  // the changes given up
  platform.openFiles.push_back(other);
  form->Dispatch([&] { form->KO1Click(); });
  ASSERT_EQ(platform.openRequests.size(), 1u);
  EXPECT_EQ(platform.openRequests[0].FileName, dir.File("before.txt"));
  EXPECT_EQ(U8(platform.openRequests[0].Filter), "テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*");
  EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"O TV2 1 CODE None 03*"});
  EXPECT_EQ(form->OpenFileName, other);
  EXPECT_EQ(form->RegistryModified, 1);  // loading leaves the flag
}

TEST_F(FileMenuTest, OpenCancelledChangesNothing) {
  Fill();
  form->Dispatch([&] { form->KO1Click(); });  // no answer queued: cancelled
  EXPECT_EQ(platform.openRequests.size(), 1u);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 2);
  EXPECT_EQ(form->OpenFileName, dir.File("start.txt"));
}

TEST_F(FileMenuTest, OpenOfAMissingFileKeepsTheNameAndAnEmptyRegistry) {
  Fill();
  platform.answers.push_back(TMsgAnswer::No);  // the changes given up
  platform.openFiles.push_back(dir.File("gone.txt"));
  form->Dispatch([&] { form->KO1Click(); });
  EXPECT_EQ(platform.exceptions.size(), 1u);
  // The chosen name becomes current although its load failed, and the entries from before are
  // gone, as after any failed load.
  EXPECT_EQ(form->OpenFileName, dir.File("gone.txt"));
  EXPECT_EQ(form->DataPage.ListBox.Count(), 0);
}

TEST_F(FileMenuTest, NamesLongerThanTheNameFieldAreRefusedBeforeAnythingChanges) {
  Fill();
  const std::string longName = dir.File(std::string(80, 'n') + ".txt");
  // The file exists, so the refusal can only come from the length of its name.
  Put(std::string(80, 'n') + ".txt", "L TV1 1 CODE None 01*\r\n");
  platform.openFiles.push_back(longName);
  platform.saveFiles.push_back(longName);
  form->Dispatch([&] { form->KO1Click(); });
  form->Dispatch([&] { form->KA1Click(); });
  // One exception from Open and one from Save As. The file's bytes, checked below, show that Save
  // As stopped before writing.
  EXPECT_EQ(platform.exceptions.size(), 2u);
  EXPECT_EQ(form->DataPage.ListBox.Count(), 2);
  EXPECT_EQ(form->OpenFileName, dir.File("start.txt"));
  EXPECT_EQ(form->RegistryModified, 1);
  EXPECT_EQ(Contents(longName), "L TV1 1 CODE None 01*\r\n");
}

TEST_F(FileMenuTest, SaveAsWritesTheChosenFileAndClearsTheFlag) {
  Fill();
  std::string chosen = dir.File("saved.txt");
  platform.saveFiles.push_back(chosen);
  form->Dispatch([&] { form->KA1Click(); });
  ASSERT_EQ(platform.saveRequests.size(), 1u);
  // Save As proposes the pattern, unlike Open, which proposes the current file name.
  EXPECT_EQ(platform.saveRequests[0].FileName, "*.txt");
  EXPECT_EQ(U8(platform.saveRequests[0].Filter), "テキスト(*.TXT)|*.TXT|すべて(*.*)|*.*");
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(form->OpenFileName, chosen);
  EXPECT_EQ(form->RegistryModified, 0);
  EXPECT_EQ(Contents(chosen), "T TV1 2 CODE None 01*\r\nU USER 1 DATA One 0A0B\r\n");
}

TEST_F(FileMenuTest, SaveAsCancelledKeepsTheFlag) {
  Fill();
  form->Dispatch([&] { form->KA1Click(); });
  EXPECT_EQ(form->RegistryModified, 1);
  EXPECT_EQ(form->OpenFileName, dir.File("start.txt"));
}

TEST_F(FileMenuTest, SaveWritesTheCurrentFile) {
  Fill();
  // Added after the load, so the saved file must differ from the one that Fill wrote.
  form->DataPage.ListBox.Add("V VTR2 1 CODE None 05*");
  form->Dispatch([&] { form->KS1Click(); });
  EXPECT_TRUE(platform.exceptions.empty());
  EXPECT_EQ(form->RegistryModified, 0);
  EXPECT_EQ(Contents(dir.File("start.txt")),
            "T TV1 2 CODE None 01*\r\nU USER 1 DATA One 0A0B\r\nV VTR2 1 CODE None 05*\r\n");
}

// Another file replaces the registry only once the unsaved changes are saved
// or given up: Yes saves them to the file the user names, then opens; No
// opens; Cancel, or a save dialog cancelled, opens nothing.
TEST_F(FileMenuTest, OpenAsksAboutUnsavedChangesFirst) {
  const std::string other = Put("other.txt", "O TV2 1 CODE None 03*\r\n");
  // An empty saveAs after Yes means that the save dialog was cancelled; that must stop the open
  // just as Cancel does.
  const struct {
    const char* name;
    std::vector<TMsgAnswer> answers;
    std::optional<std::string> saveAs;  // the save dialog's answer after Yes
    bool opened;
    bool saved;
  } cases[] = {
      {"yes", {TMsgAnswer::Yes}, "kept.txt", true, true},
      {"no", {TMsgAnswer::No}, std::nullopt, true, false},
      {"cancel", {TMsgAnswer::Cancel}, std::nullopt, false, false},
      {"yes, then no file", {TMsgAnswer::Yes}, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill();
    // Left over from an earlier round, this file would look like a save in this one. Removing a
    // file that is not there is no error.
    fs::remove(dir.File("kept.txt"));
    platform.boxes.clear();
    platform.answers.assign(c.answers.begin(), c.answers.end());
    platform.saveFiles.clear();
    // The queue holds optional names, and an empty one is a cancelled dialog. For No and Cancel
    // nothing is queued, since no save dialog is due.
    if (c.answers[0] == TMsgAnswer::Yes) platform.saveFiles.push_back(c.saveAs ? std::optional(dir.File(*c.saveAs)) : std::nullopt);
    platform.openFiles.push_back(other);
    form->Dispatch([&] { form->KO1Click(); });
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "データが変更されています。保存しますか？");
    EXPECT_EQ(platform.boxes[0].caption, "保存確認");
    EXPECT_EQ(form->OpenFileName, c.opened ? other : dir.File("start.txt"));
    // The chosen file has one entry and the old registry two, so the count tells which of them is
    // loaded.
    EXPECT_EQ(form->DataPage.ListBox.Count(), c.opened ? 1 : 2);
    EXPECT_EQ(fs::exists(dir.File("kept.txt")), c.saved);
    if (c.saved) {
      EXPECT_EQ(Contents(dir.File("kept.txt")), "T TV1 2 CODE None 01*\r\nU USER 1 DATA One 0A0B\r\n");
    }
    // Drops a name that was not used, so that the next round cannot pick it up.
    platform.openFiles.clear();
  }
}

// The File menu's recent files: each open and save of the window's file puts
// it first, the oldest beyond four goes, and a pick opens it as Open does.
TEST_F(FileMenuTest, RecentFilesFollowOpensAndSavesAndAPickOpensAsOpenDoes) {
  const std::string a = Put("a.txt", "A TV1 1 CODE None 01*\r\n"), b = Put("b.txt", "B TV1 1 CODE None 02*\r\n");
  const std::string c = dir.File("c.txt");
  // Queues only the file name. When the flag is set, the caller must first queue an answer to the
  // question about unsaved changes.
  auto open = [&](const std::string& name) {
    platform.openFiles.push_back(name);
    form->Dispatch([&] { form->KO1Click(); });
  };
  open(a);
  open(b);
  platform.saveFiles.push_back(c);
  form->Dispatch([&] { form->KA1Click(); });
  // The list goes from b, a to c, b, a with the save, and opening a again moves it to the front:
  // a, c, b.
  open(a);
  EXPECT_EQ(form->RecentFiles, (Items{a, c, b})) << "moved up, not listed twice";
  open(dir.File("gone.txt"));
  EXPECT_EQ(platform.exceptions.size(), 1u);
  EXPECT_EQ(form->RecentFiles, (Items{a, c, b})) << "a file that did not open is not listed";

  // The pick: the list's third file, with a press mode on and unsaved changes.
  form->RegisterMode = 1;
  form->RegistryModified = 1;
  platform.answers.push_back(TMsgAnswer::No);  // the changes given up
  ASSERT_TRUE(ClickMenuItem(*form, "KR3"));
  EXPECT_EQ(form->DataPage.ListBox.Items(), Items{"B TV1 1 CODE None 02*"});
  EXPECT_EQ(form->OpenFileName, b);
  EXPECT_EQ(form->RegisterMode, 0);
  EXPECT_EQ(form->RegistryModified, 1) << "as after Open";
  // The opens before asked nothing, because the flag was not set then, so this is the first box.
  ASSERT_EQ(platform.boxes.size(), 1u) << "a pick asks about the unsaved changes as Open does";
  EXPECT_EQ(platform.boxes[0].text, "データが変更されています。保存しますか？");
  platform.boxes.clear();
  // The picked file moves to the front like one opened through the dialog.
  EXPECT_EQ(form->RecentFiles, (Items{b, a, c}));
  ASSERT_TRUE(ClickMenuItem(*form, "KR4"));  // beyond the list: nothing
  EXPECT_EQ(form->OpenFileName, b);

  for (const char* name : {"d.txt", "e.txt", "f.txt"}) {
    platform.answers.push_back(TMsgAnswer::No);  // the flag stays after an open: asked each time
    open(Put(name, "X TV1 1 CODE None 03*\r\n"));
  }
  // From b, a, c the opens give d, b, a, c, then e, d, b, a and f, e, d, b: first c and then a
  // falls off the end.
  EXPECT_EQ(form->RecentFiles, (Items{dir.File("f.txt"), dir.File("e.txt"), dir.File("d.txt"), b}));
}

TEST_F(FileMenuTest, ARecentFileThatIsGoneLeavesTheListOneUnreadableStays) {
  const std::string gone = dir.File("gone.txt"), folder = dir.File("folder.txt");
  fs::create_directory(folder);  // there, but no file to read
  // Set directly, because neither path could get into the list by being opened.
  form->RecentFiles = {gone, folder};
  ASSERT_TRUE(ClickMenuItem(*form, "KR1"));
  EXPECT_EQ(platform.exceptions.size(), 1u) << "its error is shown";
  EXPECT_EQ(form->RecentFiles, Items{folder});
  // The missing file has been removed, so the folder has moved up and is now the first item.
  ASSERT_TRUE(ClickMenuItem(*form, "KR1"));
  EXPECT_EQ(platform.exceptions.size(), 2u);
  // The folder cannot be read but still exists, and only a path that is gone is taken off the
  // list.
  EXPECT_EQ(form->RecentFiles, Items{folder});
}

}  // namespace
}  // namespace zecon::test
