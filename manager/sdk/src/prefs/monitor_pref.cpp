/*
 * Holds the display chosen for dialogs and the undocked flag, and lets a page edit them. Unlike
 * the path preferences, these values travel in a property bag through read and write, and a change
 * made outside read is announced by the changed signal. Once the user interface reports that its
 * event loop has started, the display is checked against the screens present and falls back to the
 * primary one when it was not set or no longer exists.
 */
#include "jemanager/monitor_pref.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "pref_widgets.h"

namespace JEditor {

namespace {

constexpr const char kDialogDisplay[] = "DialogDisplay";
constexpr const char kUndocked[] = "Undocked";

class MonitorPrefPrefsPage : public BuiltInPage {
 public:
  MonitorPrefPrefsPage() : MonitorPrefPrefsPage(new MonitorPrefWidgetImpl) {}
  explicit MonitorPrefPrefsPage(MonitorPrefWidgetImpl* form) : BuiltInPage(form, "Multi-Monitor", "monitorpref.html"), form_(form) {}
  void apply() override {
    MonitorPref& pref = MonitorPref::instance();
    // An empty combo box has index -1, which would turn into a huge unsigned number without the
    // clamp to 0.
    pref.setDialogDisplay(static_cast<unsigned int>(std::max(0, form_->comboDisplay_->currentIndex())));
    pref.setUndocked(form_->chkUndocked_->isChecked());
  }

 private:
  MonitorPrefWidgetImpl* form_;
};

}  // namespace

MonitorPrefWidgetImpl::MonitorPrefWidgetImpl() {
  setupUi(this);
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    const QString number = QString::number(i + 1);
    // Labels count from 1 while the stored value is the index from 0. With two screens and the
    // second one primary, the entries are "1" and "2 (primary)", and choosing the latter stores 1.
    comboDisplay_->addItem(screens[i] == QGuiApplication::primaryScreen() ? QStringLiteral("%1 (primary)").arg(number)
                                                                          : number);
  }
  comboDisplay_->setCurrentIndex(static_cast<int>(MonitorPref::instance().dialogDisplay()));
  chkUndocked_->setChecked(MonitorPref::instance().undocked());
}

MonitorPref& MonitorPref::instance() {
  static MonitorPref* pref = new MonitorPref;
  return *pref;
}

MonitorPref::MonitorPref() = default;

QString MonitorPref::name() { return QStringLiteral("Core/User Interface/Multi-Monitor"); }

Utils::Ref<PrefsPage> MonitorPref::createPage() { return Utils::Ref<PrefsPage>(new MonitorPrefPrefsPage); }

void MonitorPref::read(const Utils::Ref<PropertyBag>& bag) {
  // No bag means back to the defaults. The members are set directly, so no changed signal is sent
  // and unset_ keeps its state.
  if (!bag) {
    dialogDisplay_ = 0;
    undocked_ = false;
    return;
  }
  // Keeps the setters from emitting changed, which the preferences manager answers by saving the
  // application pages.
  loading_ = true;
  unsigned int display = 0;
  // A key that is absent from the bag leaves the current value alone.
  if (bag->getUInt(kDialogDisplay, display)) setDialogDisplay(display);
  bool undocked = false;
  if (bag->getBool(kUndocked, undocked)) setUndocked(undocked);
  loading_ = false;
}

Utils::Ref<PropertyBag> MonitorPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt(kDialogDisplay, dialogDisplay_);
  bag->setBool(kUndocked, undocked_);
  return bag;
}

void MonitorPref::postStart() {
  Manager* manager = Manager::instance();
  if (Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>()) {
    // The unique connection keeps a repeated call of postStart from running the slot twice.
    connect(ui.get(), &UIManager::startedEventLoop, this, &MonitorPref::onStartedEventLoop, Qt::UniqueConnection);
  }
}

void MonitorPref::setDialogDisplay(unsigned int value) {
  if (value == dialogDisplay_) return;
  dialogDisplay_ = value;
  unset_ = false;
  if (!loading_) emit changed();
}

void MonitorPref::setUndocked(bool value) {
  if (value == undocked_) return;
  undocked_ = value;
  if (!loading_) emit changed();
}

void MonitorPref::onStartedEventLoop() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // A stored index is kept when such a screen exists. With two screens, index 1 passes, but 2 < 2
  // fails and the primary screen is taken instead.
  if (!unset_ && dialogDisplay_ < static_cast<unsigned int>(screens.size())) return;
  const int primary = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
  // indexOf gives -1 when the primary screen is not in the list, which becomes display 0. Since
  // loading_ is off here, a real change is announced and so gets saved.
  setDialogDisplay(static_cast<unsigned int>(std::max(0, primary)));
}

}  // namespace JEditor
