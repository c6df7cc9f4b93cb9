/*
 * Turns the wizard's choices into one JML file. doExport runs the form, refuses a target that
 * belongs to the project, asks before overwriting, sets up a filter and a packer, lets packChosen
 * fill the packer and has it write the file. The asset steps walk whole classes through
 * packAllOfType; the placement steps select instances and pack each after its zone and groups. The
 * steps share the packer's reference flag, so what one leaves in it can affect a later one.
 */
#include "jxml_exporter.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "file_names.h"
#include "jejwidgets/busy_mark.h"
#include "jemanager/file_handler.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jemanager/service_keys.h"
#include "jewidgets/markup.h"
#include "jml_files.h"
#include "jserver/audio_effect.h"
#include "jserver/camera.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/concept.h"
#include "jserver/environment.h"
#include "jserver/fx_class.h"
#include "jserver/fx_instance.h"
#include "jserver/fx_source.h"
#include "jserver/group.h"
#include "jserver/kinds.h"
#include "jserver/light.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/portal.h"
#include "jserver/region.h"
#include "jserver/shader.h"
#include "jserver/simple_sound.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "jserver/transition.h"
#include "jserver/zone.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jxml_ew_impl.h"

namespace JEditor {

namespace {

bool hasHandler(unsigned int classType) {
  return JServerHelpers::JXmlRegistrar::instance()->handlerForClassType(classType) != nullptr;
}

QString conceptName(const J::Object& object) {
  return QString::fromUtf8(static_cast<const char*>(J::Concept(object).name()));
}

// The objects of the class in every open database that pass the test, by their sorted concept names.
template <typename Test>
QStringList sortedNames(unsigned int classType, Test keep) {
  // Only names are gathered, so the walk over the databases is finished before anything is packed,
  // and the sort makes the order independent of the iterator's. QString's plain comparison puts
  // capitals first: "Zone" comes before "camera".
  QStringList names;
  for (J::ObjectIterator objects = J::ObjectIterator::create(classType); objects.valid(); objects.next()) {
    const J::Object object = objects.current();
    const QString name = conceptName(object);
    // The packing steps look objects up again by name through objectNamed, so one without a name
    // could not be found and is dropped.
    if (!name.isEmpty() && keep(object)) names.append(name);
  }
  names.sort();
  return names;
}

J::Object objectNamed(const QString& conceptName) { return J::Concept(conceptName.toUtf8().constData()).object(); }

// The instances of the names, each after its zone and groups, alone. A step that packs no instance leaves the
// packer's flag as it was.
void packAsPlacements(JServerHelpers::JXmlPacker& packer, const QStringList& names) {
  for (const QString& name : names) {
    const J::Instance instance = J::Instance::cast(objectNamed(name));
    JXmlExporter::packZoneAndGroups(packer, instance);
    packer.setPackReferenced(false);
    packer.pack(instance);
  }
}

// Whether the name is that of a file of the open project, which the export must not write over.
bool isProjectFile(const QString& fileName) {
  // Qt gives an empty canonical path for a file that does not exist. When both files exist their
  // canonical paths are compared, which sees through links and ".."; when either is missing,
  // sameFile compares the names instead.
  const QString canonical = QFileInfo(localFileName(fileName)).canonicalFilePath();
  auto same = [&](const QString& other) {
    if (other.isEmpty()) return false;
    const QString otherCanonical = QFileInfo(localFileName(other)).canonicalFilePath();
    return canonical.isEmpty() || otherCanonical.isEmpty() ? sameFile(fileName, other) : canonical == otherCanonical;
  };
  Manager* manager = Manager::instance();
  if (!manager) return false;
  if (Project* project = manager->fileManager()->project(); project && same(project->fileName())) return true;
  // Each builder filed as a file handler is asked, not just the scene-data one. One that fails the
  // cast is null, and its inner loop does not start.
  const Utils::Vector<Builder*> handlers = manager->pluginManager()->builders(TypeKey::kFileHandler);
  for (uint32_t index = 0; index < handlers.count(); ++index) {
    auto* handler = dynamic_cast<FileHandler*>(handlers[index]);
    for (unsigned int item = 0; handler && item < handler->itemCount(); ++item) {
      if (same(handler->item(item)->fileName())) return true;
    }
  }
  return false;
}

// Asked when the file exists: true to write over it.
bool overwriteConfirmed(const QString& fileName) {
  Prompter::Message question;
  question.caption = QStringLiteral("Overwrite file ?");
  question.text = QStringLiteral("The file %1 already exists. Do you want to overwrite it ?").arg(fileName);
  question.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  // Button 1 is No, so both the default and Escape keep the file; only button 0, Yes, confirms.
  question.defaultButton = 1;
  question.escapeButton = 1;
  return Prompter::current().message(question) == 0;
}

}  // namespace

JXmlExporter::JXmlExporter() { registerWithEditor(this); }

QString JXmlExporter::name() { return QStringLiteral("vesk/jdata/jxmlexporter"); }

QString JXmlExporter::title() { return QStringLiteral("J XML"); }

void JXmlExporter::doExport() {
  JXmlEWImpl wizard(nullptr, "JXmlExportWizard", true);
  if (Prompter::current().runForm(wizard) != QDialog::Accepted) return;
  const QString fileName = wizard.filename();
  // Checked before the overwrite question, so a project file cannot be replaced by answering Yes.
  if (isProjectFile(fileName)) {
    Prompter::information(nullptr, QStringLiteral("Can't export"),
                          QStringLiteral("%1 is a file of the open project: J XML is not written over it.")
                              .arg(fileName));
    return;
  }
  if (QFile::exists(localFileName(fileName)) && !overwriteConfirmed(fileName)) return;
  // Declared before the packer, so the filter is destroyed after the packer that was given its
  // address.
  XmlExportFilter filter;
  const std::unique_ptr<JServerHelpers::JXmlPacker> packer(JServerHelpers::JXmlPacker::create());
  if (!packer) return;
  packer->setFilter(&filter);
  packer->setPackReferenced(false);
  if (wizard.selectedDatabasesOnly()) filter.setDatabases(wizard.selectedFiles());
  if (wizard.creatorMode() == JXmlEWImpl::JEditorCreated) filter.setCreator(Markup::JEditorCreator);
  if (wizard.creatorMode() == JXmlEWImpl::CustomCreator) filter.setCreator(wizard.creator());
  bool written = false;
  {
    // The inner scope ends the busy mark before a message is shown. exportCompleted is sent even
    // when the write fails; only written tells the two outcomes apart.
    const BusyMark busy;
    emit exportStarted();
    packChosen(*packer, wizard);
    written = packer->writeFile(localName(fileName).constData());
    emit exportCompleted();
  }
  if (written) {
    Prompter::information(nullptr, QStringLiteral("Complete"),
                          QStringLiteral("J XML has been written to %1").arg(fileName));
  } else {
    Prompter::information(nullptr, QStringLiteral("Export failed"),
                          QStringLiteral("Could not write J XML to %1").arg(fileName));
  }
}

// The order matters beyond the layout of the file, as the reference flag passes from step to step:
// a step that does not set it works with what the one before left.
void JXmlExporter::packChosen(JServerHelpers::JXmlPacker& packer, const JXmlEWImpl& wizard) {
  if (wizard.exportEnvironment()) packEnvironments(packer);
  if (wizard.exportShaders()) packShaders(packer);
  if (wizard.exportFxAssets()) packFxAssets(packer);
  if (wizard.exportFxPlacement()) packFxPlacements(packer);
  if (wizard.exportLightAssets()) packLightAssets(packer);
  if (wizard.exportLightPlacement()) packLightPlacements(packer);
  if (wizard.exportSoundAssets()) packSoundAssets(packer, wizard.exportSoundClips());
  if (wizard.exportSoundPlacement()) packSoundPlacements(packer);
  if (wizard.exportCameraPlacement()) packCameraPlacements(packer);
  if (wizard.exportOtherPlacement()) packOtherPlacements(packer);
}

void JXmlExporter::packEnvironments(JServerHelpers::JXmlPacker& packer) {
  packer.setPackReferenced(false);
  // The option goes to the registrar's handler, not to this packer, and must be set before the
  // environments are packed. Without such a handler the step goes on without the option.
  if (JServerHelpers::JXmlObjectHandler* handler =
          JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName("Environment")) {
    handler->setOption("PackZoneParents", "yes");
  }
  packAllOfType(packer, J::Environment::classType());
}

void JXmlExporter::packShaders(JServerHelpers::JXmlPacker& packer) {
  packer.setPackReferenced(false);
  packAllOfType(packer, J::Shader::classType());
}

void JXmlExporter::packFxAssets(JServerHelpers::JXmlPacker& packer) {
  packer.setPackReferenced(false);
  packAllOfType(packer, J::FxClassParticle::classType());
  packAllOfType(packer, J::FxClassSequence::classType());
  packAllOfType(packer, J::FxSourceCuboid::classType());
}

void JXmlExporter::packFxPlacements(JServerHelpers::JXmlPacker& packer) {
  packPlacements(packer, J::FxInstance::classType(), J::FxSourceCuboid::classType());
}

// The flag is still on when this returns; packLightPlacements turns it off only if it finds an
// instance to pack.
void JXmlExporter::packLightAssets(JServerHelpers::JXmlPacker& packer) {
  packer.setPackReferenced(true);
  packAllOfType(packer, J::Light::classType());
}

void JXmlExporter::packLightPlacements(JServerHelpers::JXmlPacker& packer) {
  packPlacements(packer, J::Instance::classType(), J::Light::classType());
}

// Light assets ticked without light placements leaves the flag on, so the audio effects are packed
// with what they refer to; a placed light packed in between turns it off. The sounds after them
// follow withClips alone.
void JXmlExporter::packSoundAssets(JServerHelpers::JXmlPacker& packer, bool withClips) {
  packAllOfType(packer, J::AudioEffect::classType());
  packer.setPackReferenced(withClips);
  packAllOfType(packer, J::SimpleSound::classType());
  packAllOfType(packer, J::Sound::classType());
}

void JXmlExporter::packSoundPlacements(JServerHelpers::JXmlPacker& packer) {
  packPlacements(packer, J::SoundInstance::classType(), J::Sound::classType());
  packInstancesOfType(packer, J::Microphone::classType());
}

void JXmlExporter::packCameraPlacements(JServerHelpers::JXmlPacker& packer) {
  packInstancesOfType(packer, J::Camera::classType());
}

void JXmlExporter::packOtherPlacements(JServerHelpers::JXmlPacker& packer) {
  packPlacements(packer, J::Instance::classType(), J::LodHolder::classType());
  packPlacements(packer, J::Instance::classType(), J::Mesh::classType());
  packPlacements(packer, J::Instance::classType(), J::Region::classType());
  packPlacements(packer, J::PortalInstance::classType(), J::Portal::classType());
  packPlacements(packer, J::TransitionInstance::classType(), J::Transition::classType());
  // Clusters are sought under two instance classes, which takes two calls, since packPlacements
  // walks one instance class at a time.
  packPlacements(packer, J::ClusterInstance::classType(), J::Cluster::classType());
  packPlacements(packer, J::Instance::classType(), J::Cluster::classType());
}

void JXmlExporter::packAllOfType(JServerHelpers::JXmlPacker& packer, unsigned int classType) {
  if (!hasHandler(classType)) return;
  for (const QString& name : sortedNames(classType, [](const J::Object&) { return true; })) {
    packer.pack(objectNamed(name));
  }
}

void JXmlExporter::packPlacements(JServerHelpers::JXmlPacker& packer, unsigned int instanceType,
                                  unsigned int geomType) {
  if (!hasHandler(instanceType)) return;
  packAsPlacements(packer, sortedNames(instanceType, [geomType](const J::Object& object) {
                     // The geometry handle may be invalid, so valid() is asked before its type is
                     // compared.
                     const J::Geom geom = J::Instance::cast(object).geom();
                     return geom.valid() && geom.type() == geomType;
                   }));
}

void JXmlExporter::packInstancesOfType(JServerHelpers::JXmlPacker& packer, unsigned int classType) {
  if (!hasHandler(classType)) return;
  // Drops objects that do not cast to an instance, since packAsPlacements casts each one again
  // without asking.
  packAsPlacements(packer, sortedNames(classType, [](const J::Object& object) {
                     return J::Instance::cast(object).valid();
                   }));
}

void JXmlExporter::packZoneAndGroups(JServerHelpers::JXmlPacker& packer, const J::Instance& instance) {
  packer.setPackReferenced(false);
  std::vector<J::Group> groups;
  J::Group group = instance.group();
  // Climbs from the instance's own group and stops at the one without a parent, the root, which is
  // not stored. With root R over A over B and the instance in B, groups becomes B, A; with the
  // instance directly in R it stays empty.
  while (group.valid() && group.parent().valid()) {
    groups.push_back(group);
    group = group.parent();
  }
  // The climb has left group at the top of the chain, so the zone is read from the root.
  const J::Zone zone = group.zone();
  if (zone.valid()) packer.packZone(zone);
  // Walked backwards so that a parent is packed before its child: A, then B.
  for (auto each = groups.rbegin(); each != groups.rend(); ++each) packer.packGroup(*each);
}

}  // namespace JEditor
