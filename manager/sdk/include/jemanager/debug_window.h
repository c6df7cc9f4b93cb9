// The developer's debug window: a small dialog that collects formatted lines between two repaints and shows
// them, and prints the engine time on every engine tick. At most one is open at a time.
#pragma once

#include <stdarg.h>

#include <QtWidgets/QDialog>

#include "jemanager/export.h"

namespace JEditor {

class JEMANAGER_API DebugWindow : public QDialog {
  Q_OBJECT

 public:
  // The room of the collected text, its closing zero included.
  static constexpr int kBufferSize = 4096;

  // Opens the window when none is open.
  static void popUp(QWidget* parent);
  // With a window open: it repaints at once, which shows and empties what it collected, and adds the tick line.
  static void onTick(double time);
  // The open window, null when none.
  static DebugWindow* openWindow() { return open_; }

  explicit DebugWindow(QWidget* parent);
  ~DebugWindow() override;

  // Add the formatted text at the end of what was collected, cut where the room ends.
  void dbg(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vdbg(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  const char* collected() const { return buffer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static DebugWindow* open_;

  char* buffer_;
  char* write_;
  char* end_;
};

}  // namespace JEditor
