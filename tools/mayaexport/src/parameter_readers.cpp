/*
 * Reads the heart's parameter file and applies what it says to the exported objects. Each reader
 * opens the file afresh, walks its lines and picks out its own keywords. The lodinfo records
 * gathered here are used later, when holders get their settings. Markups work in two steps:
 * reading them checks the groups and may insert control point groups, and creating them looks
 * those groups up again and registers their indices with the animation target.
 */
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "file_names.h"
#include "jbuilder.h"
#include "jgamedev/animation_target.h"
#include "maya_log.h"
#include "parameter_file.h"

namespace {

// The export flags' keywords and bits.
struct FlagEntry {
  ParameterKeyword keyword;
  uint32_t bit;
};
const FlagEntry kFlags[] = {{kKeyVisible, ExportInfo::kVisible},
                            {kKeyLightable, ExportInfo::kLightable},
                            {kKeyIntersectable, ExportInfo::kIntersectable},
                            {kKeyCollidee, ExportInfo::kCollidee},
                            {kKeyCollider, ExportInfo::kCollider}};

// The setters of the flags that the mask holds, in the order visible, lightable, intersectable, collidee,
// collider.
template <class Handle>
void applyFlags(uint32_t mask, uint32_t value, Handle& handle) {
  // A flag outside the mask leaves its setter uncalled. With mask 0x6 and value 0x2, visible is
  // set to true, intersectable to false, and the other three keep what they had.
  const auto apply = [mask, value](uint32_t bit, auto set) {
    if (mask & bit) set((value & bit) != 0);
  };
  apply(ExportInfo::kVisible, [&handle](bool on) { handle.setVisible(on); });
  apply(ExportInfo::kLightable, [&handle](bool on) { handle.setLightable(on); });
  apply(ExportInfo::kIntersectable, [&handle](bool on) { handle.setIntersectable(on); });
  apply(ExportInfo::kCollidee, [&handle](bool on) { handle.setCollidee(on); });
  apply(ExportInfo::kCollider, [&handle](bool on) { handle.setCollider(on); });
}

}  // namespace

// Loads the first file that can be read into the stream and notes its path. For "a.txt" and scene
// "s" in "d/" the order is d/a.txt, a.txt, d/s.txt, s.txt. The directory is joined as it stands,
// so it must end in its separator.
bool JBuilder::openParameterFile(std::istringstream& stream, const MString& name) {
  const MString sceneNamed = sceneBaseName + ".txt";
  // A requested name that holds a folder is not looked for: the heart's file lies beside the scene.
  const bool plainName = name.text().find_first_of("/\\") == std::string::npos;
  std::vector<MString> candidates;
  if (plainName) candidates = {sceneDirectory + name, name};
  candidates.push_back(sceneDirectory + sceneNamed);
  candidates.push_back(sceneNamed);
  const MString* tried = nullptr;
  for (const MString& candidate : candidates) {
    // Neighbouring candidates are equal when the scene directory is empty; the repeat is not tried
    // again.
    if (tried && candidate == *tried) continue;
    if (tried) MAYA_INFO("Failed to open parameter file '%s' trying to open '%s'", tried->asChar(), candidate.asChar());
    // str() replaces the text but not the state flags, so an end-of-file flag from earlier use
    // would stop the reading at once.
    stream.clear();
    if (const std::optional<std::string> text = readWholeFile(candidate.asChar())) {
      stream.str(*text);
      paramFilePath = candidate;
      return true;
    }
    tried = &candidate;
  }
  // Cleared so that no earlier file's path stays behind after a failure.
  paramFilePath = MString();
  MAYA_INFO("Failed to find a parameter file ");
  return false;
}

bool JBuilder::splitParameterLine(char* line, MString& key, MString& value, size_t length, bool blankSeparates) const {
  // The leading :: picks the free function; without it the member would call itself.
  return ::splitParameterLine(line, key, value, length, blankSeparates);
}

// Any key outside the reserved words is a segment name. The loop stops before "mesh" and "skin",
// so these two pass as names.
bool JBuilder::isSegmentName(const char* key) const {
  for (int k = 0; k < kReservedKeywords; ++k) {
    if (keywordIs(static_cast<ParameterKeyword>(k), key)) return false;
  }
  return true;
}

// Switching a flag off still sets its mask bit, which keeps "set to off" apart from "not
// mentioned". An unknown keyword gives false and leaves the record as it was.
bool JBuilder::setExportFlag(ExportInfo& info, const char* keyword, bool on) const {
  for (const FlagEntry& flag : kFlags) {
    if (!keywordIs(flag.keyword, keyword)) continue;
    info.mask |= flag.bit;
    info.value = on ? info.value | flag.bit : info.value & ~flag.bit;
    return true;
  }
  return false;
}

void JBuilder::applyExportInfo(uint32_t mask, uint32_t value, J::Geom& geom) const { applyFlags(mask, value, geom); }

void JBuilder::applyExportInfo(uint32_t mask, uint32_t value, J::Instance& instance) const {
  applyFlags(mask, value, instance);
}

// True only when at least one usable lodinfo line was read. Records are appended, so those of an
// earlier call stay and come first in applyLodInfo.
bool JBuilder::readLodInfo(const MString& fileName) {
  std::istringstream file;
  if (!openParameterFile(file, fileName)) {
    MAYA_WARNING("Could not open '%s' for reading LOD information", fileName.asChar());
    return false;
  }
  MAYA_INFO("Looking for LOD information in params file '%s'", paramFilePath.asChar());
  bool found = false;
  eachParameterLine(file, true, [this, &found](const MString& key, const MString& value) {
    if (!keywordIs(kKeyLodInfo, key.asChar())) return true;
    char name[kParameterLineLength];
    LodInfo info;
    // The name, range and time are required and the fourth number may be absent: "hand 10 0.5"
    // converts three and is kept, "hand 10" is skipped. The width 511 leaves room for the
    // terminator in the buffer of 512.
    if (sscanf(value.asChar(), "%511s %f %f %f", name, &info.range, &info.time, &info.fourth) < 3) return true;
    info.name = MString(name);
    lodInfos.push_back(info);
    found = true;
    return true;
  });
  return found;
}

// The records are looked up by the holder's name without its last three characters: "handLOD"
// looks for "hand". A name shorter than three gives an empty base.
void JBuilder::applyLodInfo(const MString& holderName, J::LodHolder& holder) {
  const std::string& text = holderName.text();
  const MString base(text.substr(0, text.size() >= 3 ? text.size() - 3 : 0));
  float range = 0.0f, time = 0.0f;
  const auto named = std::find_if(lodInfos.begin(), lodInfos.end(), [&base](const LodInfo& info) {
    return info.name == base;
  });
  if (named != lodInfos.end()) {
    MAYA_INFO("lodinfo found for '%s'", base.asChar());
    range = named->range;
    time = named->time;
  } else if (!lodInfos.empty()) {
    // Without a record of its own the holder borrows the first one read, so the order of lines in
    // the file matters here.
    MAYA_ERROR("lodinfo NOT found for %s using '%s'", base.asChar(), lodInfos.front().name.asChar());
    range = lodInfos.front().range;
    time = lodInfos.front().time;
  } else {
    MAYA_ERROR("lodinfo NOT found for %s setting zero", base.asChar());
  }
  holder.setLodRange(range);
  holder.setLodTransitionTime(time);
  // The values are read back from the holder, so the message shows what it holds and not what was
  // asked for.
  MAYA_INFO("lodinfo settings for '%s' are:  range = %f, time = %f", base.asChar(), holder.lodRange(),
            holder.lodTransitionTime());
}

// Collects markups whose group already exists, so the groups must be exported before this runs. A
// line that can't be used is warned about and skipped; the lambda returns true throughout, so
// reading goes on to the end.
void JBuilder::readMarkups(const MString& fileName, HeartRecord& heart) {
  std::istringstream file;
  if (!openParameterFile(file, fileName)) {
    MAYA_WARNING("Could not open '%s' for reading animmarkup", fileName.asChar());
    return;
  }
  MAYA_INFO("Looking for animation markup in params file '%s'", paramFilePath.asChar());
  // Blanks do not separate here, so a colon or equals sign is needed: "bindpoint: grip, hand"
  // gives the markup "grip" on the group "hand".
  eachParameterLine(file, false, [this, &heart](const MString& key, const MString& value) {
    const bool controlPoint = keywordIs(kKeyControlPoint, key.asChar());
    if (!controlPoint && !keywordIs(kKeyBindPoint, key.asChar()) && !keywordIs(kKeyMarkup, key.asChar())) return true;
    MString names[2];
    const int parts = splitValueParts(value, names);
    const MString& markupName = names[0];
    const MString& groupName = names[1];
    if (parts < 1) {
      MAYA_WARNING("Ignoring markup setting '%s', no separator found", key.asChar());
      return true;
    }
    if (parts < 2) {
      MAYA_WARNING("Ignoring markup setting '%s', no bindGroup found", key.asChar());
      return true;
    }
    const J::Group found = J::Group::find(groupName.asChar());
    if (!found.valid()) {
      MAYA_WARNING("Can't find markup group '%s' - not creating markup", groupName.asChar());
      return true;
    }
    heart.markups.push_back(MarkupEntry{markupName.asChar(), groupName.asChar(), controlPoint});
    heart.groups.push_back(found);
    if (!controlPoint) return true;
    // The list is taken before the new group is created, so that group isn't among the children
    // moved under it. The loop by index needs a list that stays as it was while the children
    // change parent.
    const J::List children = found.children();
    const J::Group point = J::Group::create((groupName + "_controlpoint").asChar(), found, J::Database());
    tagCreator(point);
    for (unsigned int c = 0; c < children.size(); ++c) J::Group::cast(children.at(c)).setParent(point);
    // The inserted group joins the heart's groups after the one it hangs under.
    heart.groups.push_back(point);
    return true;
  });
}

void JBuilder::createMarkups(HeartRecord& heart) {
  GameDev::HeartAnimationTarget* const target = heart.target;
  // The reference is held for the whole loop and given back at the end, so a return added in
  // between would have to release it too.
  if (target) target->addRef();
  else MAYA_WARNING("Could not find IndexMarkup holder for heart");
  for (const MarkupEntry& entry : heart.markups) {
    const char* markupName = entry.markupName;
    const char* groupName = entry.groupName;
    MAYA_INFO("Creating markup '%s' for '%s'", markupName, groupName);
    J::Group marked = J::Group::find(groupName);
    // The entry names the outer group. Since readMarkups moved the former children under the new
    // control point group, the first child group is that one.
    if (entry.controlPoint) marked = firstChildGroup(marked);
    if (!marked.valid()) {
      MAYA_INFO("cannot create markup '%s' for '%s', cannot find group", markupName, groupName);
      continue;
    }
    MAYA_INFO("Creating markup '%s' for '%s'", markupName, groupName);
    // Without a target the loop still runs, but only to log each markup.
    if (!target) continue;
    if (heart.converter) {
      const int index = heart.converter->transformIndex(marked);
      // A negative index means that the converter has no transform for this group, and no markup
      // is added from it.
      if (index >= 0) target->addMarkup(markupName, index);
    }
    if (!heart.bundle.valid()) continue;
    for (unsigned int e = 0; e < heart.bundle.entryCount(); ++e) {
      J::Group entered;
      unsigned int firstTrack = 0;
      // A result of 0 means that the entry was read. The markup gets the entry's position in the
      // bundle, not its first track, and the search ends at the first match.
      if (heart.bundle.getEntry(e, entered, firstTrack) == 0 && entered == marked) {
        target->addMarkup(markupName, static_cast<int>(e));
        break;
      }
    }
  }
  if (target) target->release();
}
