// The viewer's listener: hears the keys of the camera layer, the application's ticks, what the navigator
// reports and the instances that come near the viewer camera. It binds the viewer's keys to navigator
// commands, handles its own keys (help, the choice and list of animations, the position, roving mode and its
// doors), logs help and lists, and shows the last five messages in a text layer.
#pragma once

#include <string>
#include <vector>

#include "jcom/com_object.h"
#include "jserver/listeners.h"
#include "jserver/text_layer.h"
#include "jview/navigator.h"
#include "jview/roving_mode.h"

namespace JServerHelpers {

class MyListener : public J::KeyboardListener,
                   public J::ApplicationListener,
                   public Com::ComObject<NavigatorListener>,
                   public J::BoundsListener {
 public:
  // The messages shown on the screen, the oldest dropped beyond these.
  static constexpr unsigned int kMostMessages = 5;

  // Hands its keys to the navigator, which must outlive it.
  explicit MyListener(Navigator& navigator);
  ~MyListener() override;

  // Gives the navigator the keys of its commands.
  void bindViewerKeys();

  unsigned int onKeyPress(const J::Layer& layer, unsigned int key) override;
  unsigned int onKeyRelease(const J::Layer& layer, unsigned int key) override;
  void onTick(double time) override;
  void onClose() override;
  Com::Result onCommand(unsigned int command, bool pressed, unsigned int result) override;
  Com::Result onAuthoredCamera(bool found, unsigned int code) override;
  Com::Result onTextureAnimated(const J::Texture& texture, const J::Instance& instance, const J::Shader& shader,
                                const J::Animation& animation) override;
  void onEnter(const J::BoundsReactor& reactor, const J::Instance& other) override;
  void onLeave(const J::BoundsReactor& reactor, const J::Instance& other) override;

  // Shows the text on the screen from the next tick on.
  void addMessage(const std::string& text);
  void printHelp() const;

  const std::vector<std::string>& messages() const { return messages_; }
  J::TextLayer messageLayer() const { return messageLayer_; }
  // 1 while an animation number is being typed, else 0.
  unsigned int inputMode() const { return inputMode_; }
  const RovingMode& roving() const { return roving_; }

 private:
  void typeChoice(unsigned int key);
  // Whether the key is one of the listener's own; those never reach the navigator.
  bool handleOwnKey(unsigned int key);
  void startChoice();
  void playChoice() const;
  void listAnimations() const;
  void showPosition();
  void addFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void showMessages();

  Navigator& navigator_;
  unsigned int inputMode_ = 0;
  std::string input_;
  std::string prompt_;
  std::vector<std::string> messages_;
  J::TextLayer messageLayer_;
  bool messagesChanged_ = false;
  RovingMode roving_{[this](const char* message) { addMessage(message); }};
};

}  // namespace JServerHelpers
