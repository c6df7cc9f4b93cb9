// Prints through the toolkit's printer, which it keeps from the first print on so that the printer dialog
// starts with the user's last choice.
#pragma once

#include <QtGui/QFont>

#include <memory>

#include "jemanager/print_manager.h"

class QPrinter;

namespace JEditor {

class Manager;

class JEMANAGER_API PrintManagerImpl : public PrintManager {
 public:
  explicit PrintManagerImpl(Manager& manager);
  ~PrintManagerImpl() override;

  void print(const Utils::Vector<QString>& lines) override;
  // The fixed-pitch font the lines are printed in.
  static QFont printFont();

 private:
  Manager& manager_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace JEditor
