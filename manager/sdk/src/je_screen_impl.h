// The one concrete engine screen and its pointer router: the router keeps the editor's pointer state, turns
// each change into a combined pointer event for the layer under the pointer, and queues the events in one of
// two pools of 32 that it swaps and posts once a tick.
#pragma once

#include <cstddef>
#include <memory>

#include "jemanager/je_event.h"
#include "jemanager/je_screen.h"
#include "jemanager/os_event_munger.h"

namespace JEditor {

class JEMANAGER_API JeScreenImpl : public JeScreen, public ScreenEventMunger {
 public:
  class TempPointerRouter;

  // Over the engine screen made for the window of the record (null: none). The router reaches the window
  // system through the manager's application object.
  JeScreenImpl(const Draw::WindowInfo* window, const J::Screen& screen);
  // The router reaches it through `munger` (may be null); nothing is installed with the manager.
  JeScreenImpl(const Draw::WindowInfo* window, const J::Screen& screen, OsEventMunger* munger);
  ~JeScreenImpl() override;

  void dispatchEvents() override;
  WId window() override { return window_; }
  Maths::Vec2<float> pixelViewAngle() override { return pixelViewAngle_; }
  TempPointerRouter& router() { return *router_; }

 private:
  std::unique_ptr<TempPointerRouter> router_;
  WId window_ = 0;
  float fullScreenWidth_ = 0.0f;
  float fullScreenHeight_ = 0.0f;
  Maths::Vec2<float> pixelViewAngle_;
};

class JEMANAGER_API JeScreenImpl::TempPointerRouter : public PointerRouter {
 public:
  static constexpr std::size_t kPoolSize = 32;

  explicit TempPointerRouter(OsEventMunger* munger);
  ~TempPointerRouter() override;

  void setState(JeLayer* layer, const Maths::Vec2<float>* layerPos, const Maths::Vec2<float>* screenPos,
                unsigned int down, unsigned int up, const float* wheel);
  int capture(ContextLink* context, unsigned int buttons) override;
  void release(ContextLink* context) override;
  void dispatch();
  void forgetLayer(JeLayer* layer);

  std::uint32_t state() const { return state_; }
  JeLayer* currentLayer() const { return current_; }
  // The events waiting for the next tick.
  std::size_t queued() const;

 private:
  class PointerEventImpl : public PointerEvent {
   public:
    ~PointerEventImpl() override;
  };
  struct Pool {
    std::size_t write = 0;
    std::size_t read = 0;
    PointerEventImpl events[kPoolSize];
    bool empty[kPoolSize] = {};
    void reset();
  };

  bool leave();
  void enter(JeLayer* layer);
  bool update();
  bool queue(std::uint32_t changes);
  void fill(PointerEvent& event, std::uint32_t changes);
  std::uint32_t capturedMotion();
  void endCapture();
  unsigned int modifiers();
  void post(Pool& pool);

  std::uint32_t changeMask_ = 0xFFFFFFFF;
  std::uint32_t mergeMask_ = 0x0F0000FF;
  std::uint32_t state_ = 0;
  Maths::Vec2<float> screenPos_{0.0f, 0.0f};
  Maths::Vec2<float> layerPos_{0.0f, 0.0f};
  float wheel_ = 0.0f;
  Maths::Vec2<float> angle_{0.0f, 0.0f};
  std::uint32_t captureMask_ = 0;
  PointerEvent last_;
  JeLayer* current_ = nullptr;
  OsEventMunger* munger_;
  Pool* pool_;
  Pool pools_[2];
};

}  // namespace JEditor
