// The preferences dialog: a tree of pages arranged by their paths on the left, the page of the selected item in
// a stack on the right. Apply copies every page's widget values into its builder, with a progress dialog
// through the prompter.
#pragma once

#include <QtCore/QMap>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidgetItem>

#include "jemanager/prefs_page.h"
#include "ui_prefs_dlg.h"

class QFrame;
class QStackedWidget;

namespace JEditor {

// One item of the tree: a page with its widget, or a pure grouping item with neither.
class CategoryItem : public QTreeWidgetItem {
 public:
  CategoryItem(QTreeWidgetItem* parent, const QString& text, const Utils::Ref<PrefsPage>& page, QWidget* widget);
  CategoryItem(QTreeWidget* parent, const QString& text);
  const Utils::Ref<PrefsPage>& page() const { return page_; }
  QWidget* widget() const { return widget_; }

 private:
  Utils::Ref<PrefsPage> page_;
  QWidget* widget_ = nullptr;
};

class JEMANAGER_API PrefsDlgImpl : public QDialog, public Ui::PrefsDlg {
  Q_OBJECT

 public:
  explicit PrefsDlgImpl(QWidget* parent);
  ~PrefsDlgImpl() override;

  // Adds the builder's page under the root label; nothing when the builder shows no page.
  void addPage(const QString& root, PrefsPageBuilder& builder, bool projSpecific);
  QStackedWidget* stack() const { return stack_; }
  // The help file of the page on show; empty when none is.
  const QString& helpFile() const { return helpFile_; }

 public slots:
  void apply();
  void setPage(bool projSpecific, const char* pageID);

 signals:
  // The Help button or F1: the help file to show.
  void displayHelp(const QString& helpFile);

 private slots:
  void onSelectionChanged(QTreeWidgetItem* item);
  void onDisplayHelp();

 private:
  void show(QTreeWidgetItem* item);
  QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text);
  void fitStack(QWidget* widget);

  QString helpFile_;
  QStackedWidget* stack_;
  QFrame* emptyFrame_;
  QMap<QString, CategoryItem*> appPages_;
  QMap<QString, CategoryItem*> projPages_;
};

}  // namespace JEditor
