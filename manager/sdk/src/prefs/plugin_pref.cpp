/*
 * Keeps the plugin search path as one semicolon-separated configuration string and lets a page
 * edit it as an ordered list of folders. The form splits the string into rows, the buttons edit,
 * add, remove and reorder them, and path joins them again when the page is applied. While the form
 * alters the list itself, changing_ mutes the selection handler, and the button states are
 * refreshed once afterwards. Storing a changed path also tells the user that a restart is needed.
 */
#include "jemanager/plugin_pref.h"

#include "jemanager/mgr_utils.h"
#include "jemanager/prompter.h"
#include "jsys/config.h"
#include "plugin_path.h"
#include "pref_widgets.h"

namespace JEditor {

namespace {

class PluginPrefsPage : public BuiltInPage {
 public:
  PluginPrefsPage() : PluginPrefsPage(new PluginPrefWidgetImpl) {}
  explicit PluginPrefsPage(PluginPrefWidgetImpl* form) : BuiltInPage(form, "Plugins", "pluginpref.html"), form_(form) {}
  void apply() override { PluginPref::instance().setPluginPath(form_->path()); }

 private:
  PluginPrefWidgetImpl* form_;
};

}  // namespace

PluginPrefWidgetImpl::PluginPrefWidgetImpl() {
  setupUi(this);
  changing_ = true;
  // Empty parts are dropped, so "a;;b" fills two rows, "a" and "b".
  listPaths_->addItems(PluginPref::instance().pluginPath().split(QLatin1Char(';'), Qt::SkipEmptyParts));
  changing_ = false;
  connect(listPaths_, &QListWidget::itemSelectionChanged, this, &PluginPrefWidgetImpl::onSelectionChanged);
  connect(listPaths_, &QListWidget::currentRowChanged, this, &PluginPrefWidgetImpl::onSelectionChanged);
  connect(btnEdit_, &QPushButton::clicked, this, &PluginPrefWidgetImpl::onEditClicked);
  connect(btnAdd_, &QPushButton::clicked, this, &PluginPrefWidgetImpl::onAddClicked);
  connect(btnRemove_, &QPushButton::clicked, this, &PluginPrefWidgetImpl::onRemoveClicked);
  connect(btnMoveUp_, &QPushButton::clicked, this, &PluginPrefWidgetImpl::onMoveUpClicked);
  connect(btnMoveDown_, &QPushButton::clicked, this, &PluginPrefWidgetImpl::onMoveDownClicked);
  setWidgetStates();
}

QString PluginPrefWidgetImpl::path() const {
  QStringList parts;
  for (int i = 0; i < listPaths_->count(); ++i) {
    if (!listPaths_->item(i)->text().isEmpty()) parts.push_back(listPaths_->item(i)->text());
  }
  return parts.join(QLatin1Char(';'));
}

void PluginPrefWidgetImpl::setWidgetStates() {
  // Row -1 stands for no current item and disables the edit, remove and move buttons below.
  const int current = listPaths_->currentItem() ? listPaths_->currentRow() : -1;
  btnEdit_->setEnabled(current >= 0);
  btnAdd_->setEnabled(true);
  btnRemove_->setEnabled(current >= 0);
  btnMoveUp_->setEnabled(current > 0);
  // The last row cannot go down: in a list of three, row 2 fails because 2 + 1 < 3 is false.
  btnMoveDown_->setEnabled(current >= 0 && current + 1 < listPaths_->count());
}

void PluginPrefWidgetImpl::onSelectionChanged() {
  if (!changing_) setWidgetStates();
}

QString PluginPrefWidgetImpl::chooseFolder(const QString& caption, const QString& name, const QString& start) {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::Directory;
  chooser.parent = this;
  chooser.start = start;
  chooser.name = name;
  chooser.caption = caption;
  const QStringList chosen = Prompter::current().choose(chooser);
  return chosen.isEmpty() ? QString() : chosen.first();
}

void PluginPrefWidgetImpl::setCurrent(int row) {
  changing_ = true;
  // Changing the row can fire both connected selection signals. They are muted here, and the
  // single setWidgetStates call below replaces them.
  listPaths_->setCurrentRow(row);
  changing_ = false;
  setWidgetStates();
}

void PluginPrefWidgetImpl::onEditClicked() {
  QListWidgetItem* item = listPaths_->currentItem();
  if (!item) return;
  const QString folder = chooseFolder(QStringLiteral("Edit Plugin Path"), QStringLiteral("Edit Plugin Path"), item->text());
  // An empty folder means the chooser was cancelled, so the entry keeps its text.
  if (!folder.isEmpty()) item->setText(folder);
  setCurrent(listPaths_->row(item));
}

void PluginPrefWidgetImpl::onAddClicked() {
  const QString folder = chooseFolder(QStringLiteral("Plugin Path"), QStringLiteral("Add Plugin Path"), QString());
  if (folder.isEmpty()) {
    setWidgetStates();
    return;
  }
  changing_ = true;
  listPaths_->addItem(folder);
  changing_ = false;
  setCurrent(listPaths_->count() - 1);
}

void PluginPrefWidgetImpl::onRemoveClicked() {
  changing_ = true;
  // takeItem hands ownership to the caller, hence the delete. With no current row it returns null,
  // and deleting null does nothing.
  delete listPaths_->takeItem(listPaths_->currentRow());
  changing_ = false;
  setWidgetStates();
}

void PluginPrefWidgetImpl::move(int by) {
  const int row = listPaths_->currentRow();
  const int to = row + by;
  // Guards both ends as well as an empty selection, so a move off the list changes nothing.
  if (row < 0 || to < 0 || to >= listPaths_->count()) return;
  changing_ = true;
  // The item is taken out before it is inserted, so the target index applies to the shortened
  // list. Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
  listPaths_->insertItem(to, listPaths_->takeItem(row));
  changing_ = false;
  setCurrent(to);
}

void PluginPrefWidgetImpl::onMoveUpClicked() { move(-1); }
void PluginPrefWidgetImpl::onMoveDownClicked() { move(1); }

PluginPref& PluginPref::instance() {
  static PluginPref* pref = new PluginPref;
  return *pref;
}

PluginPref::PluginPref() { load(); }

void PluginPref::load() {
  char text[2048];
  // Whether a path is configured is judged by the return value, not by the text. The buffer is not
  // used further; the path itself is read again below.
  configured_ = JIF_GetConfigString(kPluginsPathKey, text, sizeof text) != -1;
  loading_ = true;
  setPluginPath(MgrUtils::readConfigString(kPluginsPathKey));
  loading_ = false;
}

QString PluginPref::name() { return QStringLiteral("Core/Paths/Plugins"); }
Utils::Ref<PrefsPage> PluginPref::createPage() { return Utils::Ref<PrefsPage>(new PluginPrefsPage); }
void PluginPref::read(const Utils::Ref<PropertyBag>&) {}
Utils::Ref<PropertyBag> PluginPref::write() { return PropertyBag::create(); }

void PluginPref::setPluginPath(const QString& value) {
  if (value == pluginPath_) return;
  pluginPath_ = value;
  // Loading stops here: it must not write the value back, mark the path as configured or show the
  // restart message.
  if (loading_) return;
  MgrUtils::writeConfigString(kPluginsPathKey, value.toUtf8().constData());
  configured_ = true;
  Prompter::information(nullptr, QStringLiteral("Restart JEditor"),
                        QStringLiteral("Restart JEditor to use the new Plugin Path"));
}

}  // namespace JEditor
