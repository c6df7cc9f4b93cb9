/*
 * Keeps a local help path and a web help path, and derives from them the base to which help file
 * names can be appended. A non-empty local path wins; otherwise the web path is used. Both setters
 * store the value, write it to the configuration unless it is being loaded, and then recompute the
 * base. The page edits these two paths, which live under their own configuration keys and not in
 * property bags.
 */
#include "jemanager/help_pref.h"

#include "jemanager/mgr_utils.h"
#include "jemanager/prompter.h"
#include "pref_widgets.h"

namespace JEditor {

namespace {

constexpr const char kHelpPathKey[] = "JEditor.Manager.HelpPath";
constexpr const char kWebHelpPathKey[] = "JEditor.Manager.WebHelpPath";
constexpr const char kHelpCommandKey[] = "JTools.HelpCommand";

// Returning a reference to a function-local static lets the setter replace the default. It also
// makes sure the string exists on first use, even when that happens during static initialisation.
QString& builtInWebHelp() {
  static QString path = QStringLiteral("http://localhost/jeditor/help/");
  return path;
}

class HelpPrefsPage : public BuiltInPage {
 public:
  HelpPrefsPage() : HelpPrefsPage(new HelpPrefWidgetImpl) {}
  explicit HelpPrefsPage(HelpPrefWidgetImpl* form) : BuiltInPage(form, "Help", "helppref.html"), form_(form) {}
  void apply() override {
    HelpPref::instance().setHelpPath(form_->edtHelpPath_->text());
    HelpPref::instance().setWebHelpPath(form_->edtWebHelpPath_->text());
  }

 private:
  HelpPrefWidgetImpl* form_;
};

}  // namespace

HelpPrefWidgetImpl::HelpPrefWidgetImpl() {
  setupUi(this);
  edtHelpPath_->setText(HelpPref::instance().helpPath());
  edtWebHelpPath_->setText(HelpPref::instance().webHelpPath());
  connect(btnHelpPath_, &QPushButton::clicked, this, &HelpPrefWidgetImpl::onHelpPathClicked);
  // The form still carries the help command widgets, but this page neither fills nor applies them,
  // so they are disabled and hidden.
  for (QWidget* hidden : std::initializer_list<QWidget*>{edtHelpCommand_, lblHelpCommandExplain_, lblHelpCommand_}) {
    hidden->setEnabled(false);
    hidden->hide();
  }
}

void HelpPrefWidgetImpl::onHelpPathClicked() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::Directory;
  chooser.parent = this;
  chooser.start = edtHelpPath_->text();
  chooser.name = QStringLiteral("getHelpPath");
  chooser.caption = QStringLiteral("Help Path");
  const QStringList chosen = Prompter::current().choose(chooser);
  if (!chosen.isEmpty() && !chosen.first().isEmpty()) edtHelpPath_->setText(chosen.first());
}

HelpPref& HelpPref::instance() {
  static HelpPref* pref = new HelpPref;
  return *pref;
}

QString HelpPref::builtInWebHelpPath() { return builtInWebHelp(); }
// Replaces the default alone. A web path already loaded keeps its value, since load is where an
// empty setting is swapped for the default.
void HelpPref::setBuiltInWebHelpPath(const QString& path) { builtInWebHelp() = path; }

HelpPref::HelpPref() { load(); }

void HelpPref::load() {
  // While this is set the setters skip the configuration write. Without it the default web path
  // would be stored as if the user had chosen it.
  loading_ = true;
  setHelpPath(MgrUtils::readConfigString(kHelpPathKey));
  const QString web = MgrUtils::readConfigString(kWebHelpPathKey);
  setWebHelpPath(web.isEmpty() ? builtInWebHelpPath() : web);
  loading_ = false;
}

QString HelpPref::name() { return QStringLiteral("Core/Paths/Help"); }
Utils::Ref<PrefsPage> HelpPref::createPage() { return Utils::Ref<PrefsPage>(new HelpPrefsPage); }
void HelpPref::read(const Utils::Ref<PropertyBag>&) {}
Utils::Ref<PropertyBag> HelpPref::write() { return PropertyBag::create(); }

void HelpPref::setHelpPath(const QString& value) {
  if (value != helpPath_) {
    helpPath_ = value;
    if (!loading_) MgrUtils::writeConfigString(kHelpPathKey, value.toUtf8().constData());
  }
  // Runs even when the value did not change: on the first load an empty path equals the initial
  // member, yet the base still has to be worked out.
  updateBase();
}

void HelpPref::setHelpCommand(const QString& value) {
  if (value == helpCommand_) return;
  helpCommand_ = value;
  if (!loading_) MgrUtils::writeConfigString(kHelpCommandKey, value.toUtf8().constData());
}

void HelpPref::setWebHelpPath(const QString& value) {
  if (value != webHelpPath_) {
    webHelpPath_ = value;
    if (!loading_) MgrUtils::writeConfigString(kWebHelpPathKey, value.toUtf8().constData());
  }
  updateBase();
}

void HelpPref::updateBase() {
  usingWebHelp_ = helpPath_.isEmpty();
  helpBase_ = usingWebHelp_ ? webHelpPath_ : helpPath_;
  // Either kind of slash counts as an ending, and a forward slash is added when both are missing.
  // For example "C:\help" becomes "C:\help/", while "/opt/help/" stays as it is.
  if (!helpBase_.endsWith(QLatin1Char('/')) && !helpBase_.endsWith(QLatin1Char('\\'))) helpBase_ += QLatin1Char('/');
}

}  // namespace JEditor
