#include "microphone/microphone_builder.h"

#include "common/class_icon.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/group_pre_requisites.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jserver/audio_effect.h"
#include "jserver/sound_instance.h"
#include "jserver/zone.h"
#include "microphone/microphone_data.h"
#include "microphone/microphone_item.h"
#include "microphone/mike_visualiser.h"

namespace JEditor {

namespace {

// A microphone: a grille head on a stand over a crossed foot.
const char* const kMicrophoneXpm[] = {
    "16 16 36 1",
    "  c None",
    ". c #101018",
    "a c #202030",
    "b c #2C2C40",
    "c c #383850",
    "d c #444460",
    "e c #505070",
    "f c #5C5C80",
    "g c #686890",
    "h c #7474A0",
    "i c #8080B0",
    "j c #8C8CC0",
    "k c #9898D0",
    "l c #A4A4E0",
    "m c #B0B0F0",
    "n c #BCBCFF",
    "o c #C8C8FF",
    "p c #D4D4FF",
    "q c #404040",
    "r c #4C4C4C",
    "s c #585858",
    "t c #646464",
    "u c #707070",
    "v c #7C7C7C",
    "w c #888888",
    "x c #949494",
    "y c #A0A0A0",
    "z c #ACACAC",
    "A c #B8B8B8",
    "B c #C4C4C4",
    "C c #D0D0D0",
    "D c #302010",
    "E c #403018",
    "F c #504020",
    "G c #605028",
    "H c #706030",
    "      ....      ",
    "     .lmno.     ",
    "    .jkpolm.    ",
    "    .hijklk.    ",
    "    .fghijh.    ",
    "    .defghf.    ",
    "     .bcde.     ",
    "      .ab.      ",
    "       wx       ",
    "       vy       ",
    "       uz       ",
    "       tA       ",
    "       sB       ",
    "  DE   rC   GH  ",
    "    FGqrsEF     ",
    "  HG  tuv  ED   ",
};

ClassIcon theMicrophoneIcon(kMicrophoneXpm);

// One undo step for what the caller makes while it lives.
Utils::Ref<HistoryContext> oneStep(const char* text) {
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  return history ? history->createContext(text, text) : Utils::Ref<HistoryContext>();
}

}  // namespace

MicrophoneBuilder::MicrophoneBuilder() { registerWithEditor(this); }
MicrophoneBuilder::~MicrophoneBuilder() = default;

QString MicrophoneBuilder::name() { return QStringLiteral("JtMicrophone"); }

Utils::Ref<TreeItem> MicrophoneBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new MicrophoneItem(concept));
}

Utils::Ref<TreeItem> MicrophoneBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new MicrophoneItem(object));
}

QString MicrophoneBuilder::pluralLabel() { return QStringLiteral("Microphones"); }
QString MicrophoneBuilder::label() { return QStringLiteral("Microphone"); }
const QPixmap* MicrophoneBuilder::pixmap() { return theMicrophoneIcon.pixmap(); }
bool MicrophoneBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> MicrophoneBuilder::createData() { return Utils::Ref<JObjectData>(new MicrophoneData); }

Utils::Vector<J::Concept> MicrophoneBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts = InstanceBuilderBase::children(object);
  BusyMark busy;
  const J::Microphone microphone = J::Microphone::cast(object);
  const J::AudioEffect effect = microphone.valid() ? microphone.effectOverride() : J::AudioEffect();
  if (effect.valid() && effect.isPersistent()) concepts.add(J::Concept(effect));
  return concepts;
}

QString MicrophoneBuilder::detailText(const J::Object&) { return QString(); }
unsigned int MicrophoneBuilder::classType() { return J::Microphone::classType(); }

Utils::Ref<Visualiser> MicrophoneBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new MikeVisualiser(type, visualisee));
}

int MicrophoneBuilder::pageSet(const J::Object& object) {
  BusyMark busy;
  const J::Microphone microphone = J::Microphone::cast(object);
  return microphone.valid() && microphone.isPersistent() ? kStoredMicrophonePages : kNewMicrophonePages;
}

JPropsDlg* MicrophoneBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                     bool readOnly) {
  J::Microphone microphone;
  {
    BusyMark busy;
    microphone = J::Microphone::cast(object);
  }
  return new JPropsDlg(microphone, readOnly, label(), pixmap(), parent, "MicrophonePropDlg", modal, {});
}

J::Object MicrophoneBuilder::createObject(const J::Object& source, const J::Object& parent) {
  QString name;
  if (source.valid()) {
    name = QString::fromUtf8(static_cast<const char*>(source.name()));
  } else if (JData* tool = getJData()) {
    name = tool->suggestName(classType());
  }
  J::Database database;
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  BusyMark busy;
  const J::Group context = J::Group::cast(parent);
  // The chosen database in both cases: an empty handle would leave the choice to the run time.
  if (!source.valid()) return J::Microphone::create(name.toUtf8().constData(), context, database);
  const J::Group group = context.valid() ? context : J::Microphone::cast(source).group();
  const J::Microphone made = J::Microphone::create(name.toUtf8().constData(), group, database);
  if (made.valid()) MicrophoneData().copy(source, made);
  return made;
}

bool MicrophoneBuilder::canCreateUnder(unsigned int parentClassType) { return isGroupClass(parentClassType); }
bool MicrophoneBuilder::showPropertiesOnCreate() { return true; }

bool MicrophoneBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyInstance(object, affected, reason);
}

void MicrophoneBuilder::prepareDestroy(const J::Object& object) { prepareDestroyInstance(object); }

J::Object MicrophoneBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  Maths::Vec3<float> position;
  QString groupName;
  QString microphoneName;
  J::Geom geom;
  J::Database database;
  J::Zone zone;
  if (!GetGroupInstPreRequisites(this, {}, pick, group, position, groupName, microphoneName, geom, database, zone)) {
    return J::Object();
  }
  JData* tool = getJData();
  const J::Group root = tool ? tool->creationRoot(zone) : J::Group();
  if (!root.valid()) return J::Object();
  J::Group placed;
  J::Microphone made;
  {
    BusyMark busy;
    placed = J::Group::create(groupName.toUtf8().constData(), root, database);
    if (!placed.valid()) return J::Object();
    placed.setPosition(position, placed.zone().root());
    made = J::Microphone::create(microphoneName.toUtf8().constData(), placed, database);
    if (!made.valid()) {
      placed.destroy();
      return J::Object();
    }
  }
  const Utils::Ref<HistoryContext> step = oneStep("Create Microphone");
  tool->objectCreated(placed, true);
  tool->objectCreated(made, true);
  return made;
}

}  // namespace JEditor
