// Pointer events unpacked into one call per change, in a fixed order, and split into their handlers; key
// events split by code. The combined event's code and changes come back as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jemanager/event_listener.h"
#include "jemanager/listener_list.h"

namespace {

using namespace JEditor;

// The code and change bits one handler call saw. Equality is needed to compare whole call lists,
// and a failed comparison prints them through PrintTo.
struct Unpacked {
  std::uint16_t code;
  std::uint32_t changes;
  bool operator==(const Unpacked& other) const { return code == other.code && changes == other.changes; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Unpacked.
void PrintTo(const Unpacked& u, std::ostream* os) { *os << "{" << u.code << ", 0x" << std::hex << u.changes << "}"; }

// Keeps two parallel records of a dispatch: what each call carried and, as one letter, which
// handler received it. Comparing both shows a call that went to the wrong handler even if its bits
// were right.
class Splitter : public SplitPointerListener {
 public:
  void onPosition(const PointerEvent& e) override { note(e, 'P'); }
  void onMove(const PointerEvent& e) override { note(e, 'M'); }
  void onButtonPress(const PointerEvent& e) override { note(e, 'D'); }
  void onButtonRelease(const PointerEvent& e) override { note(e, 'U'); }
  void onWheel(const PointerEvent& e) override { note(e, 'W'); }
  void onLeave(const PointerEvent& e) override { note(e, 'L'); }
  void onFocusChange(const PointerEvent& e) override { note(e, 'F'); }
  std::vector<Unpacked> calls;
  std::string handlers;

 private:
  // Copies the values during the call. The event itself must hold its combined code and changes
  // again afterwards, so a kept reference would show those instead.
  void note(const PointerEvent& e, char handler) {
    calls.push_back({e.code(), e.changes()});
    handlers += handler;
  }
};

// State says which bits are set now and changes says which ones differ from before; together they
// decide between press and release, and between gain and loss.
struct UnpackCase {
  const char* name;
  std::uint32_t state;
  std::uint32_t changes;
  std::vector<Unpacked> calls;
  const char* handlers;
};

TEST(EventListenerTest, CombinedEventsUnpackInOrderAndComeBackUnchanged) {
  const std::uint32_t over = kInside | kFocus;
  // In the entering case focus comes first, then the wheel, then the release of the right button,
  // whose state bit is clear, then the press of the middle one, whose bit is set. The change to
  // inside makes no call of its own, while leaving does. When positioned and moved are both set,
  // only the position is reported.
  const std::vector<UnpackCase> cases = {
      {"positioned with a button", over | kLeftButton, kPositionedChange | kLeftButton,
       {{kPositioned, kPositionedChange}, {kButtonDown, kLeftButton}}, "PD"},
      {"moved alone", over, kMovedChange, {{kMoved, kMovedChange}}, "M"},
      {"entering, with wheel and two buttons", over | kMiddleButton, over | kWheelChange | kRightButton | kMiddleButton,
       {{kFocusChange, kFocus}, {kWheel, kWheelChange}, {kButtonUp, kRightButton}, {kButtonDown, kMiddleButton}},
       "FWUD"},
      {"a release outside", kFocus, kPositionedChange | kLeftButton | kInside,
       {{kPositioned, kPositionedChange}, {kButtonUp, kLeftButton}, {kNotInside, kInside}}, "PUL"},
      {"leaving", 0, kInside | kFocus, {{kNotInside, kInside}, {kFocusChange, kFocus}}, "LF"},
      {"positioned and moved", over, kPositionedChange | kMovedChange, {{kPositioned, kPositionedChange}}, "P"},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Splitter splitter;
    PointerEvent event;
    event.setCode(kCombined);
    event.setBstate(c.state);
    event.setChanges(c.changes);
    EXPECT_EQ(splitter.onEvent(event), 0);
    EXPECT_EQ(splitter.calls, c.calls);
    EXPECT_EQ(splitter.handlers, c.handlers);
    // Unpacking must not show on the caller's event, which may go on to other listeners.
    EXPECT_EQ(event.code(), kCombined);
    EXPECT_EQ(event.changes(), c.changes);
  }
}

TEST(EventListenerTest, StateTestsGiveTheMaskedBits) {
  PointerEvent event;
  EXPECT_EQ(event.bstate() | event.changes(), 0u);
  EXPECT_EQ(event.layer(), nullptr);
  // Left is down and has just changed, right has changed and is up, and focus has changed and is
  // absent. The third button is up without having changed.
  event.setBstate(kLeftButton | kCaptured | kInside);
  event.setChanges(kLeftButton | kRightButton | kFocus);
  EXPECT_EQ(event.isOn(0x7), kLeftButton);
  // Of the three button bits only 0x1 is set in the state, so the clear ones are 0x7 without 0x1,
  // which is 0x6.
  EXPECT_EQ(event.isOff(0x7), 0x6u);
  EXPECT_TRUE(event.allOn(kLeftButton | kInside));
  // Bit 0x2 is clear, and one missing bit is enough to make allOn() false.
  EXPECT_FALSE(event.allOn(0x3));
  EXPECT_TRUE(event.allOff(0x6));
  EXPECT_EQ(event.wentOn(0x7), kLeftButton);
  // Only bits that both changed and are now clear count. The third button is clear too but did not
  // change, so it is left out.
  EXPECT_EQ(event.wentOff(0x7), kRightButton);
  EXPECT_EQ(event.hasCapture(), kCaptured);
  EXPECT_EQ(event.inside(), kInside);
  EXPECT_EQ(event.focusGained(), 0u);
  EXPECT_EQ(event.focusLost(), kFocus);
  PointerEvent copy(event);
  // A mask of all ones lets every change bit through, so this also shows that the copy carries
  // them.
  EXPECT_EQ(copy.changed(~0u), event.changes());
}

// Writes a letter for the handler and the event's value into one string. Returning 7 makes it
// visible whether the handler's result travels back through the listener and the list.
class Keys : public SplitKeyListener {
 public:
  int onKeyPress(const KeyEvent& e) override { return note('P', e); }
  int onKeyRelease(const KeyEvent& e) override { return note('R', e); }
  int onKeyFocus(const KeyEvent& e) override { return note('F', e); }
  int onKeyValue(const KeyEvent& e) override { return note('V', e); }
  std::string seen;

 private:
  int note(char kind, const KeyEvent& e) {
    seen += kind;
    seen += std::to_string(e.value());
    return 7;
  }
};

TEST(EventListenerTest, KeyEventsSplitByCodeThroughAList) {
  Keys keys;
  ListenerListBase list;
  list.addListener(keys);
  // Codes 1 to 4 have a handler each. Codes 0 and 5 lie just outside, so they give 0 and leave no
  // trace in the string; the value 10 + code ties each letter to its event, as in "P11" for code
  // 1.
  for (std::uint16_t code = 0; code <= 5; ++code) {
    KeyEvent event(code, 10u + code);
    EXPECT_EQ(list.postEvent(event), code >= 1 && code <= 4 ? 7 : 0);
  }
  EXPECT_EQ(keys.seen, "P11R12F13V14");
}

}  // namespace
