/*
 * Adds the microphone page to the instance dialog and passes object changes on to it. A change
 * that isOwnChange rejects reaches neither the base nor the page.
 */
#include "microphone/microphone_prop_dlg.h"

#include "microphone/microphone_pp_impl.h"

namespace JEditor {

MicrophonePropDlg::MicrophonePropDlg(const J::Object& microphone,
                                     const Utils::Vector<JObjectItemBuilder*>& geomBuilders, unsigned int options,
                                     bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
                                     const char* name, bool modal, Qt::WindowFlags flags)
    : InstancePropDlg(microphone, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      microphone_(J::Microphone::cast(microphone)) {
  // The page gets the typed handle, which the initialiser list has already cast; page_ is kept so
  // that later changes can reach it.
  page_ = new MicrophonePPImpl(microphone_, readOnly, nullptr, "MicrophonePPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Microphone"));
  setHelpPage("J_Data/microphone.html");
}

MicrophonePropDlg::~MicrophonePropDlg() = default;

void MicrophonePropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  // The base handles the change first, then the microphone page reads its values again.
  InstancePropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
