// Moves text items between a list of available items and a list of selected ones with four buttons (add the
// chosen, add all, remove the chosen, remove all). Both boxes always show their items sorted.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

#include "jewidgets/export.h"

namespace Ui {
class ListSelector;
}

class JEWIDGETS_API ListSelector : public QWidget {
  Q_OBJECT

 public:
  explicit ListSelector(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ListSelector() override;

  // Replaces the available items; the selected ones stay, so an item may be in both.
  void setAvailableItems(const QStringList& items);
  // In sorted order.
  QStringList selectedItems() const { return selected_; }

 signals:
  void selectionChanged();

 protected slots:
  void onAddClicked();
  void onAddAllClicked();
  void onRemoveClicked();
  void onRemoveAllClicked();
  void onAvailableSelectionChanged();
  void onSelectedSelectionChanged();

 private:
  // Appends each item to the destination, takes every equal text out of the source, refills both boxes.
  void move(const QStringList& items, QStringList& source, QStringList& destination);
  void refill();
  void setButtonStates();

  std::unique_ptr<Ui::ListSelector> form_;
  QStringList available_;
  QStringList selected_;
};
