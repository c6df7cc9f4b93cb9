/*
 * Holds the user interface preferences in one shared object and shows them on a page of the
 * preferences dialog. Stored settings enter through read(), which passes them to the setters, and
 * leave through write(), which builds a new bag. The page's form copies the current values when it
 * is created, and apply() sends the edited ones back through the same setters. Each setter ignores
 * an equal value, stores a new one, emits the field's own signal where there is one, and ends in
 * announce(), which emits the general signal unless a load is running.
 */
#include "jemanager/uipref.h"

#include <algorithm>

#include "pref_widgets.h"

namespace JEditor {

namespace {

// These keys name the entries in stored bags and are shared by read() and write(); after a rename,
// the values already stored would no longer be found.
constexpr const char kKidsOnTop[] = "KidsOnTop";
constexpr const char kHistorySize[] = "HistorySize";
constexpr const char kMenuHistorySize[] = "MenuHistorySize";
constexpr const char kLogSize[] = "LogSize";
constexpr const char kDebugBreak[] = "DebugBreak";
constexpr const char kShowDebugMessages[] = "ShowDebugMessages";
constexpr const char kDevMode[] = "DevMode";

class UIPrefsPage : public BuiltInPage {
 public:
  // Delegates to the second constructor so that the one new form can be passed to the base class
  // and also kept here under its own type.
  UIPrefsPage() : UIPrefsPage(new UIPrefWidgetImpl) {}
  explicit UIPrefsPage(UIPrefWidgetImpl* form) : BuiltInPage(form, "User Interface", "uipref.html"), form_(form) {}
  void apply() override {
    // The general signal can come once per field that differs, so one apply() may emit it several
    // times.
    UIPref& pref = UIPref::instance();
    pref.setKidsOnTop(form_->chkKidsOnTop_->isChecked());
    pref.setHistorySize(static_cast<unsigned int>(form_->spinHistorySize_->value()));
    pref.setMenuHistorySize(static_cast<unsigned int>(form_->spinMenuHistorySize_->value()));
    pref.setLogSize(static_cast<unsigned int>(form_->spinLogSize_->value()));
    pref.setDebugBreak(form_->chkDebugBreak_->isChecked());
    pref.setShowDebugMessages(form_->chkShowDebugMessages_->isChecked());
    pref.setDevMode(form_->chkDevMode_->isChecked());
  }

 private:
  UIPrefWidgetImpl* form_;
};

// A size of the bag, held to the bounds of its field.
void readSize(const Utils::Ref<PropertyBag>& bag, const char* key, unsigned int low, unsigned int high,
              void (UIPref::*set)(unsigned int)) {
  unsigned int value = 0;
  // A missing key leaves the current value alone. A value beyond the bounds is pulled to the
  // nearer one: with bounds 1 and 100, a stored 500 becomes 100.
  if (bag->getUInt(key, value)) (UIPref::instance().*set)(std::clamp(value, low, high));
}

void readFlag(const Utils::Ref<PropertyBag>& bag, const char* key, void (UIPref::*set)(bool)) {
  bool value = false;
  if (bag->getBool(key, value)) (UIPref::instance().*set)(value);
}

}  // namespace

UIPrefWidgetImpl::UIPrefWidgetImpl() {
  setupUi(this);
  const UIPref& pref = UIPref::instance();
  chkKidsOnTop_->setChecked(pref.kidsOnTop());
  spinHistorySize_->setValue(static_cast<int>(pref.historySize()));
  spinMenuHistorySize_->setValue(static_cast<int>(pref.menuHistorySize()));
  spinLogSize_->setValue(static_cast<int>(pref.logSize()));
  chkDevMode_->setChecked(pref.devMode());
  chkShowDebugMessages_->setChecked(pref.showDebugMessages());
  chkDebugBreak_->setChecked(pref.debugBreak());
  // The hidden boxes still carry the current values, because apply() reads them too; left unset,
  // they would overwrite those settings on every OK.
  for (QWidget* hidden : std::initializer_list<QWidget*>{lblShowDebugMessages_, chkShowDebugMessages_, lblDebugBreak_,
                                                         chkDebugBreak_}) {
    hidden->hide();
  }
}

UIPref& UIPref::instance() {
  // Created on first use and never deleted, so references to it hold until the process ends,
  // static destruction included.
  static UIPref* pref = new UIPref;
  return *pref;
}

UIPref::UIPref() { applyDefaults(); }

QString UIPref::name() { return QStringLiteral("Core/User Interface"); }

Utils::Ref<PrefsPage> UIPref::createPage() { return Utils::Ref<PrefsPage>(new UIPrefsPage); }

void UIPref::applyDefaults() {
  // Holds back the general signal for the whole batch. The signals of the single fields still go
  // out for values that differ, so widgets that follow one field stay current.
  loading_ = true;
  setKidsOnTop(true);
  setHistorySize(200);
  setMenuHistorySize(20);
  setLogSize(200);
  setShowDebugMessages(false);
  setDebugBreak(false);
  setDevMode(false);
  loading_ = false;
}

void UIPref::read(const Utils::Ref<PropertyBag>& bag) {
  // No bag at all means defaults, whereas a bag that lacks some keys changes only the fields it
  // has.
  if (!bag) {
    applyDefaults();
    return;
  }
  loading_ = true;
  readFlag(bag, kKidsOnTop, &UIPref::setKidsOnTop);
  readSize(bag, kHistorySize, kMinHistorySize, kMaxHistorySize, &UIPref::setHistorySize);
  readSize(bag, kMenuHistorySize, kMinMenuHistorySize, kMaxMenuHistorySize, &UIPref::setMenuHistorySize);
  readSize(bag, kLogSize, kMinLogSize, kMaxLogSize, &UIPref::setLogSize);
  readFlag(bag, kDebugBreak, &UIPref::setDebugBreak);
  readFlag(bag, kShowDebugMessages, &UIPref::setShowDebugMessages);
  readFlag(bag, kDevMode, &UIPref::setDevMode);
  loading_ = false;
}

Utils::Ref<PropertyBag> UIPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setBool(kKidsOnTop, kidsOnTop_);
  bag->setUInt(kHistorySize, historySize_);
  bag->setUInt(kMenuHistorySize, menuHistorySize_);
  bag->setUInt(kLogSize, logSize_);
  bag->setBool(kDebugBreak, debugBreak_);
  bag->setBool(kShowDebugMessages, showDebugMessages_);
  bag->setBool(kDevMode, devMode_);
  return bag;
}

void UIPref::announce() {
  if (!loading_) emit changed();
}

void UIPref::setKidsOnTop(bool value) {
  if (value == kidsOnTop_) return;
  // The value is stored before any signal goes out, so a slot that reads the preference back sees
  // the new one. The other setters keep the same order.
  kidsOnTop_ = value;
  emit changedKidsOnTop(value);
  announce();
}

void UIPref::setHistorySize(unsigned int value) {
  if (value == historySize_) return;
  historySize_ = value;
  emit changedHistorySize(value);
  announce();
}

void UIPref::setMenuHistorySize(unsigned int value) {
  if (value == menuHistorySize_) return;
  menuHistorySize_ = value;
  emit changedMenuHistorySize(value);
  announce();
}

void UIPref::setLogSize(unsigned int value) {
  if (value == logSize_) return;
  logSize_ = value;
  emit changedLogSize(value);
  announce();
}

void UIPref::setShowDebugMessages(bool value) {
  if (value == showDebugMessages_) return;
  showDebugMessages_ = value;
  emit changedShowDebugMessages(value);
  announce();
}

void UIPref::setDebugBreak(bool value) {
  if (value == debugBreak_) return;
  // This field has no signal of its own; listeners learn of a change only through the general one.
  debugBreak_ = value;
  announce();
}

void UIPref::setDevMode(bool value) {
  if (value == devMode_) return;
  devMode_ = value;
  emit changedDevMode(value);
  announce();
}

}  // namespace JEditor
