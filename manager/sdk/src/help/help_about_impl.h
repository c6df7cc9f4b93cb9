// The about box: the libraries' and the toolkit's versions, and one row per tool builder with its id, version,
// company, copyright and comment.
#pragma once

#include <QtWidgets/QDialog>

#include "jemanager/export.h"
#include "ui_help_about.h"

namespace JEditor {

class PluginManager;

class JEMANAGER_API HelpAboutImpl : public QDialog, public Ui::JEditorHelpAbout {
  Q_OBJECT

 public:
  // The plug-in manager gives the tool builders; null lists none.
  explicit HelpAboutImpl(PluginManager* plugins);

 private:
  void listTools(PluginManager* plugins);
};

}  // namespace JEditor
