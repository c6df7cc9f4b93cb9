/*
 * Takes a snapshot of the workspace's windows when it opens and acts on the rows selected. Row n
 * of the list stands for windows_[n], so the list must not be sorted or filled apart from
 * windows_. Both actions close the dialog afterwards, and closing deletes it.
 */
#include "help/windows_dlg_impl.h"

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include "editor_icon.h"

namespace JEditor {

WindowsDlgImpl::WindowsDlgImpl(QMdiArea* workspace) : QDialog(nullptr) {
  setupUi(this);
  setObjectName(QStringLiteral("WindowsDlg"));
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(editorIconImage()));
  resize(minimumSizeHint().expandedTo(QSize(448, 266)));
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::close);
  connect(btnActivate_, &QPushButton::clicked, this, &WindowsDlgImpl::onActivate);
  connect(btnCloseWindows_, &QPushButton::clicked, this, &WindowsDlgImpl::onCloseWindows);
  connect(listWindows_, &QListWidget::itemSelectionChanged, this, &WindowsDlgImpl::onSelectionChanged);
  // Without a workspace the list stays empty and both action buttons end up disabled.
  if (workspace) {
    for (QMdiSubWindow* window : workspace->subWindowList()) {
      windows_.append(window);
      listWindows_->addItem(window->windowTitle());
    }
  }
  // No signal has told of the initial selection yet, so the buttons are set by hand.
  onSelectionChanged();
}

void WindowsDlgImpl::onSelectionChanged() {
  const qsizetype selected = listWindows_->selectedItems().size();
  btnActivate_->setEnabled(selected == 1);
  btnCloseWindows_->setEnabled(selected > 0);
}

void WindowsDlgImpl::onActivate() {
  const int row = listWindows_->currentRow();
  // The QPointer is null if the window was destroyed while the dialog was open.
  if (row >= 0 && row < windows_.size() && windows_[row]) {
    windows_[row]->showNormal();
    windows_[row]->setFocus();
    if (QMdiArea* area = windows_[row]->mdiArea()) area->setActiveSubWindow(windows_[row]);
  }
  close();
}

void WindowsDlgImpl::onCloseWindows() {
  for (int row = 0; row < listWindows_->count() && row < windows_.size(); ++row) {
    // Closing a window removes nothing from either list, so the row numbers hold throughout the
    // loop.
    if (listWindows_->item(row)->isSelected() && windows_[row]) windows_[row]->close();
  }
  close();
}

}  // namespace JEditor
