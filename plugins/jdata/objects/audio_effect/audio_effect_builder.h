// The object-item builder of audio effects ("JtAudioEffect"): their tree rows, snapshots and properties
// dialog, new effects and copies of an effect with its number and parameter, and the check before one is
// destroyed, which lists what plays through it: environments, simple sounds, sounds, sound instances and
// microphones, in that order.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class AudioEffectBuilder : public JObjectItemBuilder, public JOIBCreateObject, public JOIBProperties {
 public:
  // The plug-in's one audio-effect builder.
  static AudioEffectBuilder& instance();

  // Registers the builder.
  AudioEffectBuilder();
  ~AudioEffectBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // None: an effect is a leaf.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` with its number and parameter, else a new effect; the user confirms the name
  // and chooses the database.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  // Always allowed; the users listed stay and lose the effect.
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  void prepareDestroy(const J::Object& object) override;
};

}  // namespace JEditor
