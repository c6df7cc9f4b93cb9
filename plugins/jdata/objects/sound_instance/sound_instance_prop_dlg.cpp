/*
 * Adds the sound page to the common instance dialog and routes change notices to it. A change of
 * the instance refreshes the inherited tabs and the page; a change of its sound refreshes the page
 * alone, since the sample list depends on it.
 */
#include "sound_instance/sound_instance_prop_dlg.h"

#include "jejwidgets/busy_mark.h"
#include "sound_instance/sound_instance_pp_impl.h"

namespace JEditor {

SoundInstancePropDlg::SoundInstancePropDlg(const J::SoundInstance& instance,
                                           const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                                           unsigned int options, bool readOnly, const QString& caption,
                                           const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                           Qt::WindowFlags flags)
    : InstancePropDlg(instance, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      instance_(instance) {
  page_ = new SoundInstancePPImpl(instance_, readOnly, nullptr, "SoundInstancePPImpl", Qt::WindowFlags());
  // Its effect shows under the instance in the tree: the page's childrenChanged goes on as well.
  addPage(page_, QStringLiteral("&Sound Instance"));
  setHelpPage("J_Data/soundinstance.html");
}

SoundInstancePropDlg::~SoundInstancePropDlg() = default;

bool SoundInstancePropDlg::isItsSound(const J::Object& object) const {
  BusyMark busy;
  const J::Sound sound = instance_.sound();
  // The validity test keeps an instance without a sound from matching an invalid object.
  return sound.valid() && object == sound;
}

void SoundInstancePropDlg::onObjectChanged(const J::Object& object) {
  // The instance is tested first, so the sound is looked up only for notices about other objects.
  if (isOwnChange(object)) {
    InstancePropDlg::onObjectChanged(object);
    page_->onObjectChanged();
  } else if (object.valid() && isItsSound(object)) {
    page_->onObjectChanged();
  }
}

}  // namespace JEditor
