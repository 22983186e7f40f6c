// SPDX-License-Identifier: GPL-3.0-or-later
// A stream of user actions over a random document, read from the input: keys, characters, the mouse,
// the scroll bar, resizes, selection marks, the clipboard, the dialog commands with typed texts and the
// byte map. After every action the cursor, the window and the document must still agree with each other,
// and the byte map, once its idle work is done, counts exactly the bytes it names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "resources/dialog_ids.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

// Plays actions on a fixture it only refers to, so the fixture and the input must outlive it. Its
// choices come from in_, so changing a range or the order of the draws changes what a saved input
// does.
class Session {
 public:
  Session(th::ProgramFixture& f, FuzzedDataProvider& in) : f_(f), in_(in) {}

  void Act() {
    // Keys own two of the fourteen values and so come up twice as often; 13 is the one that
    // reaches default. Once the input is used up, a draw returns the lower end of its range.
    switch (in_.ConsumeIntegralInRange(0, 13)) {
      case 0:
        f_.host.TypeText(in_.ConsumeRandomLengthString(4));
        break;
      case 1:
      case 2: {
        KeyPress key{
            in_.PickValueInArray({kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyPageUp, kKeyPageDown, kKeyHome, kKeyEnd,
                                  kKeyInsert, kKeyDelete, kKeyBackspace, kKeyTab, kKeyEnter, kKeyEscape})};
        key.ctrl = in_.ConsumeIntegralInRange(0, 5) == 0;
        // One draw repeats the same key, with the same Ctrl state, so a few input bytes can carry
        // the cursor far.
        const int times = in_.ConsumeIntegralInRange(1, 30);
        for (int i = 0; i < times; ++i) f_.host.SendKey(key);
        break;
      }
      case 3: {
        KeyPress key;
        key.character = in_.PickValueInArray({'h', 'o', 'b', 'd', '0', '3', 'l', 'm', 'w', '1', '2'});
        key.alt = true;
        f_.host.SendKey(key);
        break;
      }
      case 4: {
        const Size client = f_.host.ClientSize();
        // The range follows the current client size and runs past it on both sides, so clicks
        // outside the window occur even when its size is zero.
        const int x = in_.ConsumeIntegralInRange(-10, client.width + 30);
        const int y = in_.ConsumeIntegralInRange(-10, client.height + 30);
        f_.host.MouseDown(in_.ConsumeBool() ? MouseButton::Left : MouseButton::Right, x, y, in_.ConsumeBool());
        break;
      }
      case 5: {
        const int code = in_.ConsumeIntegralInRange(0, 8);
        f_.host.Scroll(code, in_.ConsumeIntegralInRange(-5000, 15000));
        break;
      }
      case 6:
        f_.host.Resize(Size{in_.ConsumeIntegralInRange(0, 700), in_.ConsumeIntegralInRange(0, 400)},
                       in_.ConsumeIntegralInRange(0, 9) == 0 ? kSizeMinimized : kSizeRestored);
        break;
      case 7:
        f_.host.Command(in_.PickValueInArray({Command::MarkStart, Command::MarkEnd, Command::Checksum,
                                              Command::BooleanNot, Command::Copy, Command::Cut, Command::Paste,
                                              Command::BytesSwapped, Command::Undo, Command::Redo, Command::ByteMap}));
        break;
      case 8:
        Dialog("Goto", Command::Goto, [this](th::ScriptedDialog& d) {
          d.Type(ids::go_to::kOffset, Number());
          d.Click(in_.PickValueInArray({ids::range::kOffsetRadix, ids::range::kOffsetDecimal}));
          d.Click(in_.PickValueInArray({ids::go_to::kAbsolute, ids::go_to::kRelative}));
        });
        break;
      case 9:
        Dialog("BlockDelete", Command::BlockDelete, [this](th::ScriptedDialog& d) { Range(d); });
        break;
      case 10:
        Dialog("BlockFill", Command::BlockFill, [this](th::ScriptedDialog& d) {
          Range(d);
          d.Type(ids::block_fill::kText, in_.ConsumeRandomLengthString(8));
          d.Click(in_.ConsumeIntegralInRange(112, 121));
        });
        break;
      case 11:
        Dialog("Find", Command::Search, [this](th::ScriptedDialog& d) {
          d.Type(ids::search::kFind, in_.ConsumeRandomLengthString(8));
          d.Click(in_.ConsumeIntegralInRange(112, 121));
          d.Click(in_.PickValueInArray({ids::search::kGlobal, ids::search::kSelected}));
          d.Click(in_.PickValueInArray({ids::range::kCountRadix, ids::range::kCountDecimal}));
        });
        break;
      case 12:
        Dialog("SetDisplayWidth", Command::SetDisplayWidth,
               [this](th::ScriptedDialog& d) { d.Type(ids::display_width::kWidth, Number()); });
        break;
      default: {
        // A value typed into one of the inspector fields, written back with Enter.
        const int tabs = in_.ConsumeIntegralInRange(1, 8);
        for (int i = 0; i < tabs; ++i) f_.host.SendKey(KeyPress{kKeyTab});
        f_.host.TypeText(in_.ConsumeRandomLengthString(10));
        f_.host.SendKey(KeyPress{in_.ConsumeBool() ? kKeyEnter : kKeyEscape});
        break;
      }
    }
    // Lets the host finish what the action queued before the byte map or the caller looks at the
    // state.
    f_.host.Pump();
    if (in_.ConsumeIntegralInRange(0, 15) == 0) f_.host.Paint();
    // byteMap is null while there is no map to drive, so it is tested anew after each action.
    if (f_.host.byteMap && in_.ConsumeIntegralInRange(0, 2) == 0) ByteMap();
  }

 private:
  // A click on the strip, a new width of it, or idle time until the map is done.
  void ByteMap() {
    // 2 and 3 both go on to the checks. A click or a new width returns without them, since the
    // picture is compared only after the idle work has run.
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        f_.host.byteMap->OnStripClick(in_.ConsumeIntegralInRange(-20, stripWidth_ + 20));
        return;
      case 1:
        stripWidth_ = in_.ConsumeIntegralInRange(0, 900);
        f_.host.byteMap->OnStripWidth(stripWidth_);
        return;
      default:
        break;
    }
    f_.host.RunByteMapWork();
    const ByteMapPicture& picture = f_.host.byteMapPicture;
    const std::uint64_t size = f_.program.document.size;
    const Selection& s = f_.program.selection;
    // The end of a selection is inclusive and may lie past the document: with size 10, start 4 and
    // end 12 the count is min(12, 9) - 4 + 1 = 6. Without a selection, or with one starting past
    // the end, the whole document counts. Testing start < size first also keeps size - 1 from
    // wrapping at 0.
    const std::uint64_t counted =
        s.NonEmpty() && s.start < size ? std::min<std::uint64_t>(s.end, size - 1) - s.start + 1 : size;
    std::uint64_t total = 0;
    for (std::uint64_t c : picture.counts) total += c;
    EXPECT_EQ(total, counted);
    // One strip entry per pixel of the last width given, but none for an empty document.
    EXPECT_EQ(picture.strip.size(), size == 0 ? 0u : static_cast<std::size_t>(stripWidth_));
    EXPECT_TRUE(picture.status.empty());
    EXPECT_TRUE(size == 0 || stripWidth_ == 0 || (picture.cursorPixel >= 0 && picture.cursorPixel < stripWidth_));
  }

  // A decimal number reaching a little past the document, so that both accepted and refused values
  // occur, the same kind behind an "@", or, for two of the four draws, arbitrary text.
  std::string Number() {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        return std::to_string(in_.ConsumeIntegralInRange<std::uint32_t>(0, f_.program.document.size + 40));
      case 1:
        return "@" + std::to_string(in_.ConsumeIntegralInRange<std::uint32_t>(0, f_.program.document.size + 3));
      default:
        return in_.ConsumeRandomLengthString(12);
    }
  }

  // The radix is drawn apart from the text, so digits written as decimal may be read in the base:
  // "100" then means 256 in hex.
  void Range(th::ScriptedDialog& d) {
    d.Type(ids::range::kOffset, Number());
    d.Type(ids::range::kCount, Number());
    d.Click(in_.PickValueInArray({ids::range::kOffsetRadix, ids::range::kOffsetDecimal}));
    d.Click(in_.PickValueInArray({ids::range::kCountRadix, ids::range::kCountDecimal}));
  }

  // A command whose dialog may not open: refusals (a FIXED length file, an empty document) come first.
  template <typename Script>
  void Dialog(const char* name, Command command, Script script) {
    // The script draws from in_ only if the dialog opens, so a command refused earlier uses no
    // input for it. Cancelling after a refused Ok closes the dialog.
    f_.host.ExpectDialog(name, [script](th::ScriptedDialog& d) {
      script(d);
      d.Ok();
      if (!d.Ended()) d.Cancel();
    });
    f_.host.Command(command);
    // A command refused before its dialog opened leaves its script unused; it must not wait for a
    // later dialog.
    f_.host.ForgetDialogScripts();
  }

  th::ProgramFixture& f_;
  FuzzedDataProvider& in_;
  // Initialised through f_, so it must stay declared after it. Keeps the width last given to the
  // map, which the click range and the strip checks rely on.
  int stripWidth_ = f_.host.byteMapStripWidth;
};

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  th::ProgramFixture f;
  fuzzing::StartOn(f, in, 3000);
  if (!f.host.windowAlive) return;
  Session session(f, in);
  // Ends with the input or after 200 actions, which bounds the time a long input takes.
  for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
    session.Act();
    // A failed ASSERT in there returns from the check alone; the loop goes on and later failures
    // are collected as well.
    fuzzing::CheckProgramState(f.program);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Declared out here so that it outlives the fixture inside One; its destructor prints what was
  // caught and aborts.
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
