/*
 * Connects fx class sequences to the editor: tree rows, snapshots, icon, properties dialog,
 * creation and the check before destruction. Constructing the builder registers it. The child list
 * is worked out from the sequence on each call and not kept, so it follows the uses as they are at
 * that moment.
 */
#include "fx_sequence/fxcseq_builder.h"

#include "common/class_icon.h"
#include "common/object_creation.h"
#include "fx_sequence/fxcseq_data.h"
#include "fx_sequence/fxcseq_item.h"
#include "fx_sequence/fxcseq_prop_dlg.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/markup.h"
#include "jserver/fx_class.h"
#include "jserver/fx_source.h"
#include "jserver/object_iterator.h"

namespace JEditor {

namespace {

// A class sequence: three particles of falling size in a row, joined by a line.
const char* const kSequenceXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #FF8020",      "@ c #FFE060",
    "                ", "                ", "  ...           ", " .+@+.          ", " .@@@.          ",
    " .+@+.   ..     ", "  ...   .+@.    ", "   .....@@@.    ", "        .+@.....", "         ..  .+.",
    "             .@.", "             .+.", "              . ", "                ", "                ",
    "                ",
};

ClassIcon theSequenceIcon(kSequenceXpm);

// A linear search by concept equality, run once for each stored class in children(). It keeps the
// result in order, which a sorted set would not.
bool contains(const Utils::Vector<J::Concept>& concepts, const J::Concept& concept) {
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    if (concepts[index] == concept) return true;
  }
  return false;
}

// The steps createAsset needs for sequences: one makes an empty sequence by name in a database,
// the other copies the source's properties and uses through a temporary FXCSeqData.
const AssetKind kFxClassSequenceKind = {
    [](const char* name, const J::Database& database) -> J::Object {
      return J::FxClassSequence::create(name, database);
    },
    [](const J::Object& source, const J::Object& made) { FXCSeqData().copy(source, made); }};

}  // namespace

FXCSeqBuilder::FXCSeqBuilder() { registerWithEditor(this); }
FXCSeqBuilder::~FXCSeqBuilder() = default;

QString FXCSeqBuilder::name() { return QStringLiteral("JtFxClassSequence"); }

Utils::Ref<TreeItem> FXCSeqBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new FXCSeqItem(concept));
}

Utils::Ref<TreeItem> FXCSeqBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new FXCSeqItem(object));
}

QString FXCSeqBuilder::pluralLabel() { return QStringLiteral("FxClassSequences"); }
QString FXCSeqBuilder::label() { return QStringLiteral("FxClassSequence"); }
const QPixmap* FXCSeqBuilder::pixmap() { return theSequenceIcon.pixmap(); }
bool FXCSeqBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> FXCSeqBuilder::createData() { return Utils::Ref<JObjectData>(new FXCSeqData); }

// Walks the uses in order and collects their classes. Uses of A, B, A give the concepts A, B: the
// third finds A already listed and adds nothing. The list can therefore be shorter than the
// sequence, and its positions are not use indices.
Utils::Vector<J::Concept> FXCSeqBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::FxClassSequence sequence = J::FxClassSequence::cast(object);
  const unsigned int count = sequence.size();
  for (unsigned int index = 0; index < count; ++index) {
    const J::FxClass used = sequence.at(index).fxClass;
    // A use whose class heavyObject turns down is skipped and gets no row; the walk goes on with
    // the next use.
    if (!heavyObject(used)) continue;
    const J::Concept concept(used);
    if (!contains(concepts, concept)) concepts.add(concept);
  }
  return concepts;
}

QString FXCSeqBuilder::detailText(const J::Object&) { return QString(); }
unsigned int FXCSeqBuilder::classType() { return J::FxClassSequence::classType(); }

// The dialog receives the object cast to a sequence, with the type label as caption and the
// builder's icon.
JPropsDlg* FXCSeqBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  return new FXCSeqPropDlg(J::FxClassSequence::cast(object), readOnly, label(), pixmap(), parent, "FXCSeqPropDlg",
                           modal, {});
}

// Leaves the work to the shared routine, which gets the sequence-specific steps through
// kFxClassSequenceKind.
J::Object FXCSeqBuilder::createObject(const J::Object& source, const J::Object& parent) {
  return createAsset(this, kFxClassSequenceKind, source, parent);
}

// False whatever the parent type, so a sequence is not created beneath another object.
bool FXCSeqBuilder::canCreateUnder(unsigned int) { return false; }
bool FXCSeqBuilder::showPropertiesOnCreate() { return true; }

// Never refuses, so the reason stays unset; the result that matters is the list of affected
// cuboids. An object that is no sequence returns at once with nothing added.
bool FXCSeqBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString&) {
  const J::FxClassSequence sequence = J::FxClassSequence::cast(object);
  if (!sequence.valid()) return true;
  BusyMark busy;
  // Goes through every cuboid source, since the link is read from the cuboid to its sequence. The
  // cost grows with the number of cuboids, not with the length of the sequence.
  for (J::ObjectIterator all = J::ObjectIterator::create(J::FxSourceCuboid::classType()); all.valid(); all.next()) {
    const J::FxSourceCuboid cuboid = J::FxSourceCuboid::cast(all.current());
    // Adds without looking for duplicates; each cuboid names one sequence and is tested once per
    // step.
    if (cuboid.valid() && cuboid.fxClassSequence() == sequence) affected.add(cuboid);
  }
  return true;
}

}  // namespace JEditor
