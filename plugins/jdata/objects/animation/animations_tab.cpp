/*
 * Opens a properties dialog through the JData tool and turns it to its animations tab; a group is
 * first replaced by its animation heart.
 */
#include "animation/animations_tab.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jewidgets/j_anim_helpers2.h"

namespace JEditor {

JPropsDlg* showAnimationsTab(const J::Object& object) {
  JData* tool = getJData();
  if (!tool || !object.valid()) return nullptr;
  auto* dialog = dynamic_cast<JPropsDlg*>(tool->showProperties(object.type(), object, nullptr, false, false));
  if (dialog) dialog->showTab(QStringLiteral("&Animations"));
  return dialog;
}

JPropsDlg* showHeartAnimationsTab(const J::Group& group) {
  J::Group heart;
  {
    // The inner scope ends the busy mark once the search is over, before a dialog opens.
    BusyMark busy;
    heart = JAnimHelpers2::animHeart(group);
  }
  return heart.valid() ? showAnimationsTab(heart) : nullptr;
}

}  // namespace JEditor
