/*
 * Edits an environment's ambient colour, sky box and sky-box lighting, writing each choice at
 * once. Each slot first drops a value equal to the stored one, which also absorbs the signals
 * caused by loading the widgets. Sky boxes travel as names: the list is built from group names,
 * and a chosen name is looked up again as a group. A new sky box is announced twice, as a changed
 * object and as changed children.
 */
#include "environment/env_pp_impl.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "jejwidgets/busy_mark.h"
#include "jemanager/prompter.h"
#include "jewidgets/rgb_picker.h"
#include "jserver/group.h"
#include "jserver/object_iterator.h"

namespace JEditor {

namespace {

const QString kNullEntry = QStringLiteral("<null>");
const QString kUnnamedEntry = QStringLiteral("<unnamed>");
// Must stay lower case, since names are lowered before the comparison: "SkyBox_Night" matches.
const QString kSkyBoxPrefix = QStringLiteral("skybox_");

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

// Colours as the picker holds them: red, green and blue bytes.
bool sameColour(Maths::Color4b a, Maths::Color4b b) { return ((a.value() ^ b.value()) & 0x00FFFFFFu) == 0; }

// Sets the flag for as long as it lives.
class Filling {
 public:
  // Remembers the earlier value and puts it back, so a nested guard does not clear the flag of an
  // outer one.
  explicit Filling(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Filling() { flag_ = was_; }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

EnvPPImpl::EnvPPImpl(const J::Object& environment, bool readOnly, QWidget* parent, const char* name,
                     Qt::WindowFlags flags)
    : EnvironmentPP(parent, name, flags), environment_(J::Environment::cast(environment)) {
  connect(rgbAmbientColor_, &RGBPicker::valueChanged, this, &EnvPPImpl::onChangedSceneAmbient);
  connect(comboSkyBox_, &QComboBox::textActivated, this, &EnvPPImpl::onSkyBoxActivated);
  connect(chkLightSkyBox_, &QCheckBox::toggled, this, &EnvPPImpl::onLightSkyBoxToggled);
  rgbAmbientColor_->setEnabled(!readOnly);
  comboSkyBox_->setEnabled(!readOnly);
  chkLightSkyBox_->setEnabled(!readOnly);
  onObjectChanged();
}

EnvPPImpl::~EnvPPImpl() = default;

void EnvPPImpl::onObjectChanged() {
  BusyMark busy;
  rgbAmbientColor_->setValue(Maths::Color4b(environment_.sceneAmbient()));
  // The list is rebuilt before the selection, because clearing it loses the current entry and the
  // search needs the new names.
  fillSkyBoxList();
  showSkyBox();
  chkLightSkyBox_->setChecked(environment_.skyBoxLighting());
}

void EnvPPImpl::fillSkyBoxList() {
  const Filling filling(filling_);
  QStringList names;
  {
    BusyMark busy;
    for (J::ObjectIterator groups = J::ObjectIterator::create(J::Group::classType()); groups.valid(); groups.next()) {
      QString name = nameOf(groups.current());
      if (name.left(kSkyBoxPrefix.size()).toLower() == kSkyBoxPrefix) names.append(std::move(name));
    }
  }
  // Groups can share a name, and the list can tell them apart only by text.
  names.removeDuplicates();
  names.sort();
  comboSkyBox_->clear();
  // The two fixed entries are put in front after sorting, so they stay on top.
  comboSkyBox_->addItems(QStringList{kNullEntry, kUnnamedEntry} + names);
}

void EnvPPImpl::showSkyBox() {
  const Filling filling(filling_);
  BusyMark busy;
  const J::Group skyBox = environment_.skyBox();
  selectSkyBoxText(skyBox.valid() ? nameOf(skyBox) : kNullEntry);
}

void EnvPPImpl::selectSkyBoxText(const QString& text) {
  const int found = comboSkyBox_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // A sky box whose name lacks the prefix, such as "Dome", is not in the list and shows as
  // "<unnamed>".
  comboSkyBox_->setCurrentIndex(found >= 0 ? found : comboSkyBox_->findText(kUnnamedEntry));
}

void EnvPPImpl::onSkyBoxActivated(const QString& text) {
  if (filling_) return;
  if (text == kUnnamedEntry) {
    Prompter::information(nullptr, QStringLiteral("Invalid choice"),
                          QStringLiteral("You cannot select <unnamed> - this is  reserved for objects set through "
                                         "non-JEditor mechanisms. Please reselect."));
    // The combo box already shows the refused entry; this returns it to the stored sky box.
    showSkyBox();
    return;
  }
  // Stays default-constructed for "<null>", and is then set as no sky box.
  J::Group chosen;
  if (text != kNullEntry) {
    {
      BusyMark busy;
      chosen = J::Group::find(text.toUtf8().constData());
    }
    if (!chosen.valid()) {
      Prompter::information(nullptr, QStringLiteral("Error"), QStringLiteral("Can't find a Group with name '%1'").arg(text));
      showSkyBox();
      return;
    }
  }
  {
    BusyMark busy;
    // Activating the current entry again also arrives here and must not announce a change.
    if (chosen == environment_.skyBox()) return;
    environment_.setSkyBox(chosen);
  }
  emit objectChanged(environment_);
  emit childrenChanged(environment_);
}

// Compared as the picker's colour, so that the echo of a read, which goes through bytes, is no change.
void EnvPPImpl::onChangedSceneAmbient(Maths::Color4b colour) {
  {
    BusyMark busy;
    if (sameColour(Maths::Color4b(environment_.sceneAmbient()), colour)) return;
    // Reached only for a visible difference, so merely loading the page does not round the stored
    // floats to bytes.
    environment_.setSceneAmbient(static_cast<Maths::Vec3<float>>(colour));
  }
  emit objectChanged(environment_);
}

void EnvPPImpl::onLightSkyBoxToggled(bool on) {
  {
    BusyMark busy;
    if (environment_.skyBoxLighting() == on) return;
    environment_.setSkyBoxLighting(on);
  }
  emit objectChanged(environment_);
}

}  // namespace JEditor
