// SPDX-License-Identifier: GPL-3.0-or-later
// The press and transfer actions: what every front end sends for a press of
// a registered button and for a transfer into a memory, and why it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/Press.h"
#include "actions/Transfer.h"
#include "core/link/Commands.h"
#include "core/registry/SignalRegistry.h"
#include "core/registry/SignalTable.h"

namespace zecon {
namespace {

// One press: the registered lines, the signal they may refer to, and either the request to send or
// the refusal expected.
struct PressCase {
  const char* name;
  std::vector<std::string> lines;
  std::string signal;  // stored in slot 0
  const char* key;
  bool dataFirst;
  TSessionRequest request;
  std::optional<TMessage> refusal;
};

class PressTest : public ::testing::TestWithParam<PressCase> {};

// Both members are compared in each case, so a refusal must also come with an empty request.
TEST_P(PressTest, SendsTheEntryOrRefuses) {
  const PressCase& c = GetParam();
  SignalTable signals;
  // The DATA lines of the cases end in slot number 0, so the signal has to land there; an empty
  // signal leaves the table empty.
  if (!c.signal.empty()) {
    ASSERT_EQ(signals.Store(c.signal), 0);
  }
  const TPress press = PressEntry(c.lines, signals, c.key, c.dataFirst);
  EXPECT_EQ(press.Refusal, c.refusal);
  EXPECT_EQ(press.Request, c.request);
}

// The frame takes 3 + 3 = 6 of the 1200 bytes, which leaves 1194 for the signal; this one has 1195
// and makes 1201.
const std::string kLongSignal(1200 - 6 + 1, 'A');  // one byte more than "U99" + signal + "99#" may hold

// With a CODE and a DATA line for one key, dataFirst picks the DATA line, but a lone CODE line is
// sent either way. The space that ends the key keeps button 1 from matching button 10. A line that
// is neither CODE nor DATA counts as nothing to send.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressTest,
    ::testing::Values(
        PressCase{"CodeGoesToTheCommandText", {"M TV2 1 CODE None 12*", "M TV2 1 DATA x 0"}, "0A01FF", "M TV2 1 ",
                  false, {script::kSendCode, "12*", std::nullopt}, std::nullopt},
        PressCase{"DataFirstTakesTheSecondLine", {"M TV2 1 CODE None 12*", "M TV2 1 DATA x 0"}, "0A01FF",
                  "M TV2 1 ", true, {script::kSendData, std::nullopt, "U990A01FF99#"}, std::nullopt},
        PressCase{"DataFirstWithOneLineTakesIt", {"M TV2 1 CODE None 12*"}, "", "M TV2 1 ", true,
                  {script::kSendCode, "12*", std::nullopt}, std::nullopt},
        PressCase{"NoEntry", {"M TV2 1 CODE None 12*"}, "", "M TV2 2 ", false, {}, TMessage::NoSendData},
        PressCase{"KeyIsWholeWords", {"M TV1 10 CODE None 12*"}, "", "M TV1 1 ", false, {}, TMessage::NoSendData},
        PressCase{"OtherKindSendsNothing", {"M TV2 1 XXXX None 12*"}, "", "M TV2 1 ", false, {},
                  TMessage::NoSendData},
        PressCase{"SignalLongerThanTheSendText", {"M TV2 1 DATA x 0"}, kLongSignal, "M TV2 1 ", false, {},
                  TMessage::SendTextTooLong}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the limit: 1194 bytes of signal and 6 of frame fill the 1200 exactly.
TEST(PressTest, TheLongestSignalThatFitsIsSent) {
  SignalTable signals;
  const std::string signal(kLongSignal.size() - 1, 'A');
  ASSERT_EQ(signals.Store(signal), 0);
  const TPress press = PressEntry({"M TV2 1 DATA x 0"}, signals, "M TV2 1 ", false);
  EXPECT_FALSE(press.Refusal);
  ASSERT_TRUE(press.Request.SendText);
  EXPECT_EQ(press.Request.SendText->size(), 1200u);
}

// One transfer of a signal of signalLength bytes into the memory typed as text.
struct TransferCase {
  const char* name;
  const char* memory;
  std::size_t signalLength;
  std::optional<std::string> sendText;  // "U" + memory + the first 4 bytes, when sent
  std::optional<TMessage> refusal;
};

class TransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferTest, SendsIntoTheMemoryOrRefuses) {
  const TransferCase& c = GetParam();
  const std::string signal(c.signalLength, 'B');
  const TTransfer transfer = TransferSignal(c.memory, signal);
  EXPECT_EQ(transfer.Refusal, c.refusal);
  if (c.sendText) {
    EXPECT_EQ(transfer.Request.Script, script::kTransfer);
    ASSERT_TRUE(transfer.Request.SendText);
    // sendText in the table is only the prefix, so the signal is appended here: memory "5" with 4
    // bytes expects U05BBBB.
    EXPECT_EQ(*transfer.Request.SendText, *c.sendText + std::string(c.signalLength, 'B'));
    EXPECT_FALSE(transfer.Request.CommandText);
  } else {
    EXPECT_TRUE(transfer.Request.Script.empty());
  }
}

// A memory is one or two digits, and a single digit is padded to two. The prefix takes 3 bytes and
// nothing follows the signal, so 1197 bytes still fit in 1200 and 1198 do not; a press has room
// for only 1194.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferTest,
    ::testing::Values(TransferCase{"OneDigitGetsAZero", "5", 4, "U05", std::nullopt},
                      TransferCase{"TwoDigits", "42", 4, "U42", std::nullopt},
                      TransferCase{"Empty", "", 4, std::nullopt, TMessage::NoTransferMemory},
                      TransferCase{"Sign", "-1", 4, std::nullopt, TMessage::NoTransferMemory},
                      TransferCase{"ThreeDigits", "100", 4, std::nullopt, TMessage::NoTransferMemory},
                      // The window's working signal holds at most 1100: it always fits.
                      TransferCase{"WorkingSignalFits", "7", 1100, "U07", std::nullopt},
                      TransferCase{"FillsTheSendText", "7", 1197, "U07", std::nullopt},
                      TransferCase{"PastTheSendText", "7", 1198, std::nullopt, TMessage::SendTextTooLong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferTest, TheButtonsSignalIsItsDataEntry) {
  SignalTable signals;
  ASSERT_EQ(signals.Store("0A01FF"), 0);
  const std::vector<std::string> lines = {"M TV2 1 CODE None 12*", "M TV2 1 DATA x 0", "M TV2 2 CODE None 13*"};
  // The CODE line comes first for this key, yet the signal must come from the DATA line, read from
  // slot 0.
  const TEntrySignal data = EntrySignalOf(lines, signals, "M TV2 1 ");
  EXPECT_FALSE(data.Refusal);
  EXPECT_EQ(data.Signal, "0A01FF");
  // A button with only a code has nothing to transfer, which is a different refusal from a button
  // with no entry at all.
  EXPECT_EQ(EntrySignalOf(lines, signals, "M TV2 2 ").Refusal, TMessage::NoTransferData);
  EXPECT_EQ(EntrySignalOf(lines, signals, "M TV2 3 ").Refusal, TMessage::NoSendData);
}

}  // namespace
}  // namespace zecon
