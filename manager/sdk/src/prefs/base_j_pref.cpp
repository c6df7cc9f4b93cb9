/*
 * Keeps the path of the base J file as a single configuration string and offers a page to edit it.
 * The form starts from the singleton's value, and applying the page passes the edited text back
 * through setBaseJPath, which writes the configuration. The path does not travel in property bags,
 * so read ignores its bag and write returns an empty one.
 */
#include "jemanager/base_j_pref.h"

#include "jemanager/mgr_utils.h"
#include "jemanager/prompter.h"
#include "pref_widgets.h"

namespace JEditor {

namespace {

constexpr const char kBaseJKey[] = "JTools.BaseJFilename";

class BaseJPrefsPage : public BuiltInPage {
 public:
  // Delegates so that one new form reaches both the base class, as a plain widget, and form_,
  // which keeps its real type for apply.
  BaseJPrefsPage() : BaseJPrefsPage(new BaseJPrefWidgetImpl) {}
  explicit BaseJPrefsPage(BaseJPrefWidgetImpl* form) : BuiltInPage(form, "Base J File", "basejpref.html"), form_(form) {}
  void apply() override { BaseJPref::instance().setBaseJPath(form_->edtBaseJPath_->text()); }

 private:
  BaseJPrefWidgetImpl* form_;
};

}  // namespace

BaseJPrefWidgetImpl::BaseJPrefWidgetImpl() {
  setupUi(this);
  edtBaseJPath_->setText(BaseJPref::instance().baseJPath());
  connect(btnBaseJPath_, &QPushButton::clicked, this, &BaseJPrefWidgetImpl::onBaseJPathClicked);
}

void BaseJPrefWidgetImpl::onBaseJPathClicked() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::OpenFile;
  chooser.parent = this;
  chooser.start = edtBaseJPath_->text();
  chooser.filter = QStringLiteral("J Files (*.j)");
  chooser.name = QStringLiteral("getBaseJFile");
  chooser.caption = QStringLiteral("Select the Base J Filename");
  const QStringList chosen = Prompter::current().choose(chooser);
  // A cancelled chooser leaves the text in the edit field as it was.
  if (chosen.isEmpty() || chosen.first().isEmpty()) return;
  QString name = chosen.first();
  MgrUtils::makeNameValid(name, QStringLiteral("j"));
  edtBaseJPath_->setText(name);
}

BaseJPref& BaseJPref::instance() {
  static BaseJPref* pref = new BaseJPref;
  return *pref;
}

BaseJPref::BaseJPref() { load(); }

void BaseJPref::load() {
  // The setter is shared with the page, so the flag stops a value just read from being written
  // straight back.
  loading_ = true;
  setBaseJPath(MgrUtils::readConfigString(kBaseJKey));
  loading_ = false;
}

QString BaseJPref::name() { return QStringLiteral("Core/Paths/Base J File"); }
Utils::Ref<PrefsPage> BaseJPref::createPage() { return Utils::Ref<PrefsPage>(new BaseJPrefsPage); }
void BaseJPref::read(const Utils::Ref<PropertyBag>&) {}
Utils::Ref<PropertyBag> BaseJPref::write() { return PropertyBag::create(); }

void BaseJPref::setBaseJPath(const QString& value) {
  // An unchanged path causes no configuration write, so applying an untouched page costs nothing.
  if (value == baseJPath_) return;
  baseJPath_ = value;
  if (!loading_) MgrUtils::writeConfigString(kBaseJKey, value.toUtf8().constData());
}

}  // namespace JEditor
