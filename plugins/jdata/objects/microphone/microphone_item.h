// The tree row of a microphone: an instance row labelled "Microphone" with the microphone icon, created,
// duplicated and deleted from the tree, its effect override below it.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class MicrophoneItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit MicrophoneItem(const J::Concept& concept);
  explicit MicrophoneItem(const J::Object& object);
  ~MicrophoneItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
};

}  // namespace JEditor
