/*
 * Puts the frame texture page into the common object dialog and keeps it current. A change notice
 * goes through the base class first and then on to the page, which reads its values again.
 */
#include "frame_texture/frame_texture_prop_dlg.h"

#include "frame_texture/frame_texture_pp_impl.h"

namespace JEditor {

FrameTexturePropDlg::FrameTexturePropDlg(const J::FrameTexture& frames, bool readOnly, const QString& caption,
                                         const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : ObjPropDlg(frames, readOnly, caption, icon, parent, name, modal, flags), frames_(frames) {
  page_ = new FrameTexturePPImpl(frames_, readOnly, nullptr, "FrameTexturePPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Frame Texture"));
  setHelpPage("J_Data/frametexture.html");
}

FrameTexturePropDlg::~FrameTexturePropDlg() = default;

void FrameTexturePropDlg::onObjectChanged(const J::Object& object) {
  // Notices about other objects end here, so they cause no engine reads.
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
