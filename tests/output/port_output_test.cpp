// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/port_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// The i / 256 term shifts each 256-byte block by one, so blocks differ: byte 0 is 0, byte 256 is 1
// and byte 2048 is 8. A chunk of 2048 sent twice or out of order therefore fails the comparison.
Bytes Pattern(std::size_t count) {
  Bytes b(count);
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return b;
}

// Runs SendPortCommand against a scripted LPT1 whose record keeps every byte it took. The dialog's
// answers are queued first, then the command runs to its end inside the call, so whatever a test
// does during a transfer has to happen in the onPump hook.
class SendPort : public ::testing::Test {
 protected:
  ProgramFixture f;
  std::shared_ptr<PortRecord> lpt1 = std::make_shared<PortRecord>();
  std::vector<std::size_t> sentAtPump;  // bytes the port had taken at each pump

  // Entries in sentAtPump are running totals, not chunk sizes. A test that sets its own onPump
  // replaces this one and must record the totals itself if it needs them.
  void SetUp() override {
    f.host.ports["LPT1"] = lpt1;
    f.host.onPump = [this] { sentAtPump.push_back(lpt1->written.size()); };
  }
  // The first opening shows decimal fields, so offset and count are typed in decimal.
  void Send(const std::string& port, const std::string& offset, const std::string& count) {
    f.host.ExpectDialog("SendPort", [=](ScriptedDialog& d) {
      d.Select(109, port);
      d.Type(ids::range::kOffset, offset);
      d.Type(ids::range::kCount, count);
      d.Ok();
    });
    SendPortCommand(f.program);
  }
  // Reads the document as it is at the time of the call and does not check the range: from + count
  // must not pass its size.
  Bytes Slice(std::size_t from, std::size_t count) const {
    Bytes all = f.Contents();
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(from),
                 all.begin() + static_cast<std::ptrdiff_t>(from + count));
  }
};

TEST_F(SendPort, SendsTheRangeInChunksOf2048) {
  // The chunks are the totals at each pump: 5000 bytes go out as 2048, 2048 and 904, which gives
  // 2048, 4096, 5000. The start of the range plays no part, so one byte from offset 4095 gives
  // just 1.
  struct Case {
    const char* offset;
    const char* count;
    std::size_t from, length;
    std::vector<std::size_t> chunks;
  } cases[] = {
      {"0", "2048", 0, 2048, {2048}},
      {"0", "2049", 0, 2049, {2048, 2049}},
      {"100", "5000", 100, 5000, {2048, 4096, 5000}},
      {"4095", "1", 4095, 1, {1}},
  };
  f.Start(Pattern(6000));
  for (const auto& c : cases) {
    // The port record and the totals go on growing from case to case, so both are emptied. The
    // wait cursor count, the waits and the progress boxes are not, and the checks after the loop
    // cover all four transfers together.
    lpt1->written.clear();
    sentAtPump.clear();
    Send("LPT1", c.offset, c.count);
    EXPECT_EQ(lpt1->written, Slice(c.from, c.length)) << c.offset << " " << c.count;
    EXPECT_EQ(sentAtPump, c.chunks) << c.offset << " " << c.count;
  }
  EXPECT_EQ(f.host.waitCursorOn, 4);
  EXPECT_FALSE(f.host.waiting);
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_EQ(lpt1->waits, 0) << "a port that takes everything is never waited for";
  // One progress box per transfer, counting up to the whole range, closed at the end.
  ASSERT_EQ(f.host.progressBoxes.size(), 4u);
  // Index 2 is the case of 5000 bytes from offset 100. Its box has four texts for three chunks,
  // because the count of 0 is shown before the first write.
  const ProgressRecord& box = *f.host.progressBoxes[2];
  EXPECT_EQ(box.caption, "Tabulon SendPort");
  EXPECT_EQ(box.texts, (std::vector<std::string>{
                           "Sending to LPT1\n0 of 5000 bytes sent", "Sending to LPT1\n2048 of 5000 bytes sent",
                           "Sending to LPT1\n4096 of 5000 bytes sent", "Sending to LPT1\n5000 of 5000 bytes sent"}));
  using Bar = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(box.bars, (std::vector<Bar>{{0, 5000}, {2048, 5000}, {4096, 5000}, {5000, 5000}}))
      << "the bar with the count";
  EXPECT_EQ(box.button, ProgressButton::Stop) << "what was sent stays sent";
  for (const auto& b : f.host.progressBoxes) EXPECT_FALSE(b->open);
}

TEST_F(SendPort, ABusyPortIsWaitedForAndEveryByteGoesOutOnce) {
  f.Start(Pattern(6000));
  // Full, busy three times, a part, busy, full (cut to a chunk), the rest.
  lpt1->takes = {2048, 0, 0, 0, 500, 0, 3000};
  // Once the takes are used up the port accepts whatever it is offered. The 3000 is cut to a
  // chunk, 2548 + 2048 = 4596, and the last attempt sends the remaining 1404. The four zeros are
  // the four waits; the part of 500 is followed by a new attempt without one.
  Send("LPT1", "0", "6000");
  EXPECT_EQ(lpt1->written, f.Contents());
  EXPECT_EQ(lpt1->waits, 4) << "a wait before every retry of a busy port, and no other";
  // The window had its messages after every attempt, also while the port took nothing.
  EXPECT_EQ(sentAtPump, (std::vector<std::size_t>{2048, 2048, 2048, 2048, 2548, 2548, 4596, 6000}));
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_FALSE(lpt1->open);
}

TEST_F(SendPort, StopEndsTheTransferAndKeepsWhatWasSent) {
  f.Start(Pattern(6000));
  lpt1->takes = {2048, 0};
  f.host.onPump = [this] {
    sentAtPump.push_back(lpt1->written.size());
    // The second pump follows the attempt that took nothing. The next attempt would have been
    // accepted, so a total still at 2048 shows that the stop is obeyed before anything more is
    // written.
    if (sentAtPump.size() == 2) f.host.progressBoxes.back()->stopped = true;
  };
  Send("LPT1", "0", "6000");
  EXPECT_EQ(lpt1->written, Slice(0, 2048));
  EXPECT_EQ(sentAtPump.size(), 2u);
  EXPECT_TRUE(f.host.messages.empty()) << "a stop is the user's own choice";
  EXPECT_FALSE(f.host.progressBoxes.back()->open);
  EXPECT_FALSE(lpt1->open);
  EXPECT_FALSE(f.host.waiting);
}

TEST_F(SendPort, DuringATransferTheKeysDoNothingAndSendToPortIsGreyed) {
  f.Start(Pattern(6000));
  f.program.view.cursorOffset = 0;
  std::vector<bool> itemEnabled;
  // Runs once after each chunk, and 6000 bytes make three chunks, hence the three values expected
  // in itemEnabled.
  f.host.onPump = [&] {
    itemEnabled.push_back(f.host.MenuEnabled(Command::SendPort));
    KeyPress right;
    right.virtualKey = kKeyRight;
    f.host.SendKey(right);
    KeyPress altG;
    altG.alt = true;
    altG.character = 'g';
    f.host.SendKey(altG);  // would open the Goto dialog, which no script expects
  };
  Send("LPT1", "0", "6000");
  EXPECT_EQ(lpt1->written, f.Contents());
  EXPECT_EQ(itemEnabled, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  EXPECT_TRUE(f.host.MenuEnabled(Command::SendPort));
  // Without the hook, only the key sent below can move the cursor.
  f.host.onPump = nullptr;
  KeyPress right;
  right.virtualKey = kKeyRight;
  f.host.SendKey(right);
  EXPECT_EQ(f.program.view.cursorOffset, 1u) << "the keys work again after the transfer";
}

TEST_F(SendPort, FirstOpeningHasNoPortAndSendsNothing) {
  f.Start(Pattern(100));
  f.host.ExpectDialog("SendPort", [](ScriptedDialog& d) {
    EXPECT_EQ(d.ListItems(109), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(d.Text(ids::send_port::kPort), "");
    d.Type(ids::range::kCount, "10");
    // OK with an empty port field ends the command silently, unlike a named port that fails to
    // open, which gets a message.
    d.Ok();
  });
  SendPortCommand(f.program);
  EXPECT_EQ(lpt1->opens, 0);
  EXPECT_TRUE(lpt1->written.empty());
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_FALSE(f.host.waiting);
}

TEST_F(SendPort, EntireFileAndTheRememberedPort) {
  f.Start(Pattern(3000));
  f.program.view.cursorOffset = 0;
  f.host.ExpectDialog("SendPort", [](ScriptedDialog& d) {
    d.Select(109, "LPT1");
    d.Click(ids::range::kEntireFile);
    d.Ok();
  });
  SendPortCommand(f.program);
  EXPECT_EQ(lpt1->written, f.Contents());

  lpt1->written.clear();
  // This script chooses neither a port nor a range, so the second transfer can only be right if
  // both were kept from the first. Offset is greyed because Entire File is checked.
  f.host.ExpectDialog("SendPort", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::send_port::kPort), "LPT1");
    EXPECT_TRUE(d.Checked(ids::range::kEntireFile));
    EXPECT_FALSE(d.Enabled(ids::range::kOffset));
    d.Ok();
  });
  SendPortCommand(f.program);
  EXPECT_EQ(lpt1->written, f.Contents());
}

TEST_F(SendPort, PortNameIsCutTo39Characters) {
  const std::string longName(50, 'p');
  auto port = std::make_shared<PortRecord>();
  // Registered under exactly 39 characters: the full name, or one cut at another length, would not
  // find this port and nothing would be written.
  f.host.ports[longName.substr(0, 39)] = port;
  f.Start(Pattern(10));
  Send(longName, "0", "10");
  EXPECT_EQ(port->written, f.Contents());
}

TEST_F(SendPort, CancelSendsNothing) {
  f.Start(Pattern(10));
  f.host.ExpectDialog("SendPort", [](ScriptedDialog& d) {
    d.Select(109, "LPT1");
    d.Cancel();
  });
  SendPortCommand(f.program);
  EXPECT_EQ(lpt1->opens, 0);
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_TRUE(f.host.progressBoxes.empty());
  // Compares the two counts instead of expecting zero, so the cursor may be shown as long as it is
  // taken back.
  EXPECT_EQ(f.host.waitCursorOn, f.host.waitCursorOff);
}

TEST_F(SendPort, APortThatCannotBeOpenedIsReported) {
  f.Start(Pattern(10));
  // COM4 is offered in the list, but SetUp gives the host only LPT1, so the opening fails. The box
  // comes only after a successful opening, which is why none is expected.
  Send("COM4", "0", "10");
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Unable to open COM4!");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon SendPort");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
  EXPECT_TRUE(f.host.progressBoxes.empty());
  EXPECT_FALSE(f.host.waiting);
}

TEST_F(SendPort, AWriteErrorIsReportedWithTheBytesSentAndNotSent) {
  f.Start(Pattern(6000));
  // The port takes the first chunk of 2048 and 952 bytes of the second, then fails. The part must
  // be counted too: 3000 sent and 5000 - 3000 = 2000 not sent, both measured within the range and
  // not from the start of the document.
  lpt1->writeLimit = 3000;
  f.host.ExpectDialog("SendPort", [](ScriptedDialog& d) {
    d.Select(109, "LPT1");
    d.Type(ids::range::kOffset, "500");
    d.Type(ids::range::kCount, "5000");
    d.Ok();
  });
  SendPortCommand(f.program);
  EXPECT_EQ(lpt1->written, Slice(500, 3000));
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Unable to write to LPT1!\n3000 bytes sent, 2000 bytes not sent.");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon SendPort");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
  EXPECT_FALSE(lpt1->open);
  EXPECT_FALSE(f.host.progressBoxes.back()->open) << "the box is gone when the failure is told";
  EXPECT_FALSE(f.host.waiting);
}

TEST_F(SendPort, ClosingTheWindowDuringATransferEndsItAndTheProgram) {
  f.Start(Pattern(6000));
  f.host.onPump = [this] {
    sentAtPump.push_back(lpt1->written.size());
    if (sentAtPump.size() == 1) f.host.PostClose();
  };
  Send("LPT1", "0", "6000");
  // The expected bytes are built again from the pattern, so the check does not depend on the
  // document after the window has closed.
  const Bytes sent = Pattern(6000);
  EXPECT_EQ(lpt1->written, Bytes(sent.begin(), sent.begin() + 2048));
  EXPECT_FALSE(f.host.windowAlive);
  EXPECT_FALSE(f.host.Pump());  // the quit request is still waiting for the main loop
  EXPECT_TRUE(f.host.quitCode.has_value());
}

TEST_F(SendPort, DocumentShrunkDuringATransferEndsItAtTheNewEnd) {
  f.Start(Pattern(6000));
  f.host.onPump = [this] {
    sentAtPump.push_back(lpt1->written.size());
    // Removes 3500 bytes from offset 2500 when 2048 have gone out. The transfer began with a range
    // of 6000, so it must look at the document's size again before the next chunk, which then
    // holds only 452 bytes.
    if (sentAtPump.size() == 1) DeleteBytes(f.program, 2500, 3500);
  };
  Send("LPT1", "0", "6000");
  ASSERT_EQ(f.program.document.size, 2500u);
  EXPECT_EQ(lpt1->written, f.Contents());
}

}  // namespace
}  // namespace tabulon::testing
