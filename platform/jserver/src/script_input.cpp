/*
 * Plays scripted key presses as if they came from a keyboard. The static driver registers itself
 * at load time; opening or attaching it hands the window's event queue to the one ScriptInput,
 * which then posts the keys of whichever tick it is asked to play.
 */
#include "script_input.h"

#include "jdevices/driver_manager.h"
#include "jdraw/input_driver.h"
#include "key_codes.h"
#include "oswin32/os_window.h"

namespace J {

namespace {

class ScriptInputDevice final : public Draw::InputDevice {
 public:
  bool isOpen() override { return true; }
};

class ScriptInputDriver final : public Draw::InputDriver {
 public:
  ScriptInputDriver() : Draw::InputDriver(ScriptInput::kDriverName) { DriverManager::add("Input", this); }

  bool ready() override { return true; }
  Utils::Ref<Draw::InputDevice> open(Draw::OSWindow* /*window*/, void* /*value*/, Draw::EventQueue* events) override {
    if (!events) return Utils::Ref<Draw::InputDevice>();
    ScriptInput::theScriptInput().attachQueue(events);
    return Utils::Ref<Draw::InputDevice>(new ScriptInputDevice);
  }
  void attach(Draw::OSWindow* /*window*/, void* /*value*/, Draw::EventQueue* events, void* /*secondValue*/) override {
    if (events) ScriptInput::theScriptInput().attachQueue(events);
  }
};

ScriptInputDriver theDriver;

}  // namespace

ScriptInput& ScriptInput::theScriptInput() {
  static ScriptInput input;
  return input;
}

void ScriptInput::play(unsigned int tick) {
  // Without a queue the tick's keys are dropped, not saved for later.
  if (!events_) return;
  for (const ScriptedKey& key : keys_) {
    // The whole script is scanned each tick, so its entries need not be sorted by tick.
    if (key.tick != tick) continue;
    const Draw::Event event{Draw::kKeyboardKind, key.press ? Draw::kKeyDown : Draw::kKeyUp,
                            {0, keyOfKeysym(key.keysym), 0, 0, 0}};
    events_->post(event);
  }
}

}  // namespace J
