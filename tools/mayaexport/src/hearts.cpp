/*
 * Gathers animated transforms into heart records during the scene walk, and after it turns each
 * record into engine animations, segments, sampled keys and markups. collectAnimation fills the
 * record that currentHeart points to; finishHearts later takes the records one by one through
 * exportHeartAnimation and the geometry steps. The settings come from a parameter file named after
 * the heart's group, which several readers open in turn, each picking out its own keys.
 * samplingStack is shared by the hearts: setAnimationQuality lays down the general tolerances, and
 * a heart's own set lies on top only while that heart is sampled.
 */
#include <stdlib.h>
#include <strings.h>

#include "jbuilder.h"
#include "jcom/factory_manager.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/library.h"
#include "maya_log.h"
#include "mayaapi/MFn.h"

namespace {

// Results are tested with & against this top bit, so a code with other bits set as well still
// counts as a failure.
constexpr unsigned int kFailure = 0x80000000u;
// Carries the kFailure bit too; it is the result when setAnimationQuality gets no tolerances or no
// stack.
constexpr unsigned int kNoQuality = 0x80040502u;

// The count that createInstance gives the new target passes to the caller, so the pointer goes
// straight into TargetHold::reset without another addRef. Null when the creation fails.
GameDev::HeartAnimationTarget* createTarget() {
  void* made = nullptr;
  const Com::Result result =
      Com::FactoryManager::createInstance(GameDev::kHeartAnimationTargetClassId, nullptr,
                                          GameDev::HeartAnimationTarget::iid, &made, GameDev::kLibraryName);
  return Com::failed(result) ? nullptr : static_cast<GameDev::HeartAnimationTarget*>(made);
}

// The segment of the line's key and value, in the time unit, in the heart's animations and segment times.
void addSegment(const MString& key, const MString& value, MTime::Unit unit, HeartRecord& heart) {
  MString parts[2];
  const int found = splitValueParts(value, parts);
  if (found < 1) {
    MAYA_WARNING("Ignoring Animation setting '%s', no separator found", key.asChar());
    return;
  }
  if (found < 2) {
    MAYA_WARNING("Ignoring Animation setting '%s', no end time found", key.asChar());
    return;
  }
  // strtof reads a part that does not start with a number as 0.
  const float frames[2] = {strtof(parts[0].asChar(), nullptr), strtof(parts[1].asChar(), nullptr)};
  // The numbers are frames in the given unit, while the engine takes seconds: with kFilm, 24
  // frames a second, parts "24" and "48" give a segment from 1.0 to 2.0.
  const MTime start(frames[0], unit), end(frames[1], unit);
  const float startSeconds = static_cast<float>(start.as(MTime::kSeconds));
  const float endSeconds = static_cast<float>(end.as(MTime::kSeconds));
  heart.animation.addSegment(key.asChar(), startSeconds, endSeconds);
  // exportHeartAnimation reads the segments before it makes the separate animation and copies them
  // over afterwards; this line serves a record that already has one.
  if (heart.heartAnimation.valid()) heart.heartAnimation.addSegment(key.asChar(), startSeconds, endSeconds);
  // emplace leaves an existing entry alone, so the first frame number given for a time stays.
  // Segments 0 to 30 and 30 to 60 in one unit make three entries, not four.
  heart.segmentTimes.emplace(start, frames[0]);
  heart.segmentTimes.emplace(end, frames[1]);
  MAYA_INFO("\tAnimation segment '%s' (key, time) start = %.3f, %.3f; end = %.3f, %.3f added", key.asChar(), frames[0],
            startSeconds, frames[1], endSeconds);
}

}  // namespace

TargetHold::TargetHold(const TargetHold& other) : target_(other.target_) {
  // Records are copied into the hearts vector and may be copied again when it grows; without its
  // own count, a destroyed copy would release the target under the others.
  if (target_) target_->addRef();
}

TargetHold& TargetHold::operator=(const TargetHold& other) {
  // Counting the new target before reset releases the old one keeps self-assignment working: a
  // single hold goes from 1 to 2 and back to 1, instead of dropping to 0 and destroying the
  // target.
  if (other.target_) other.target_->addRef();
  reset(other.target_);
  return *this;
}

TargetHold::~TargetHold() { reset(nullptr); }

void TargetHold::reset(GameDev::HeartAnimationTarget* made) {
  if (target_) target_->release();
  target_ = made;
}

MString JBuilder::parameterFileName(const HeartRecord& heart) const {
  return MString(static_cast<const char*>(heart.group.name())) + ".txt";
}

// Returns 0 for a transform that is neither heart-named nor animated, which is no error: it simply
// joins no heart.
unsigned int JBuilder::collectAnimation(const J::Group& group, const MDagPath& path, const MString& name) {
  bool relative = false;
  const bool heartNamed = isHeartName(name, relative);
  if (!heartNamed && !isAnimated(path)) return 0;
  // exportNodes sets currentHeart back to -1 at each visible top-level path, so the first fitting
  // transform below it opens a new heart and later ones join that heart.
  const bool opening = currentHeart == -1;
  if (opening) {
    HeartRecord heart;
    heart.group = group;
    heart.path = path;
    hearts.push_back(heart);
    currentHeart = static_cast<int>(hearts.size()) - 1;
  }
  // Taken after the push_back above, which can move the records and would leave an earlier
  // reference dangling.
  HeartRecord& heart = hearts[static_cast<size_t>(currentHeart)];
  const unsigned int added = addSampledTransform(group, name, path, relative ? 1 : 0, heart.transforms);
  // Just the transform that opened the heart can become its own record; its entry was pushed last,
  // hence size - 1.
  if (!(added & kFailure) && opening) heart.ownRecord = static_cast<int>(heart.transforms.size()) - 1;
  return added;
}

unsigned int JBuilder::addSampledTransform(const J::Group& group, const MString& name, const MDagPath& path,
                                           int relative, std::vector<SampledTransform>& transforms) {
  MAYA_INFO("Adding %s", name.asChar());
  SampledTransform sampled;
  sampled.name = J::Text(name.asChar());
  sampled.group = group;
  sampled.path = path;
  sampled.relative = relative;
  // A handle turns the joints of its chain, so even its translate keys are times at which this
  // transform's rotation can change; that is why both kinds go into rotateKeyTimes.
  for (const IkDriver& driver : ikDrivers(path)) {
    collectTranslateKeyTimes(MFnDependencyNode(driver.handle), sampled.rotateKeyTimes);
    collectRotateKeyTimes(MFnDependencyNode(driver.handle), sampled.rotateKeyTimes);
    // Climbs from the driving transform to the top of its path, since a key on a transform above
    // moves the handle as well.
    for (MDagPath above = driver.level; above.length() > 0; above.pop()) {
      collectTranslateKeyTimes(MFnDependencyNode(above.node()), sampled.rotateKeyTimes);
      collectRotateKeyTimes(MFnDependencyNode(above.node()), sampled.rotateKeyTimes);
    }
  }
  const MFnDependencyNode transform(path.transform());
  collectTranslateKeyTimes(transform, sampled.translateKeyTimes);
  collectRotateKeyTimes(transform, sampled.rotateKeyTimes);
  transforms.push_back(sampled);
  return 0;
}

// The order matters: the animation and its owner first, then the target attached to that owner,
// then the file's segments, the separate animation, the sampling and the markups. A failed
// createFresh ends the export of this heart's animation at that point.
unsigned int JBuilder::exportHeartAnimation(const MString& fileName, HeartRecord& heart) {
  const J::Text heartText = heart.group.name();
  const char* heartName = heartText;
  unsigned int made = createFresh(heartName, heart.animation);
  if (made & kFailure) return made;
  addHeartAsset(heart, heart.animation);
  // A heart with a cluster needs no bundle: the cluster takes the assets and the target instead.
  if (!heart.cluster.valid()) {
    made = createFresh(heartName, heart.bundle);
    if (made & kFailure) return made;
    addHeartAsset(heart, heart.bundle);
  }
  // Without a target the heart is still sampled; just the attachment is skipped.
  heart.target.reset(createTarget());
  if (heart.target) {
    heart.target->attach(heart.cluster.valid() ? J::Object(heart.cluster) : J::Object(heart.bundle));
  }
  // Has to run before the test below, because the file can switch separateHeartAnimation off.
  readAnimationSegments(fileName, heart);
  const bool relative = heart.ownRecord != -1 && heart.transforms[static_cast<size_t>(heart.ownRecord)].relative == 1;
  // A separate animation needs the heart's own transform, and either a cluster or a relative
  // heart. A plain heart with a bundle gets none.
  if (heart.separateHeartAnimation && heart.ownRecord != -1 && (heart.cluster.valid() || relative)) {
    const MString name = MString(heartName) + "_heartAnim" + (relative ? "Rel" : "");
    made = createFresh(name.asChar(), heart.heartAnimation);
    if (made & kFailure) return made;
    addHeartAsset(heart, heart.heartAnimation);
    for (unsigned int s = 0; s < heart.animation.segmentCount(); ++s) {
      J::Text segment;
      float start = 0.0f, end = 0.0f;
      if (heart.animation.getSegment(s, segment, start, end) == 0) heart.heartAnimation.addSegment(segment, start, end);
    }
  } else {
    // From here on, ownRecord other than -1 means that heartAnimation was made.
    heart.ownRecord = -1;
  }
  const bool pushed = readSamplingSettings(fileName);
  sampleHeartAnimation(heart);
  // Popped only if this heart pushed a set, so the next heart starts from the general tolerances
  // again.
  if (pushed) {
    Utils::Ref<JServerHelpers::AnimEps> popped;
    samplingStack->pop(popped);
  }
  createMarkups(heart);
  return 0;
}

bool JBuilder::readAnimationSegments(const MString& fileName, HeartRecord& heart) {
  std::istringstream file;
  if (!openParameterFile(file, fileName)) {
    MAYA_WARNING("Could not open '%s' for reading animations", fileName.asChar());
    return false;
  }
  MAYA_INFO("Looking for animations in params file '%s'", paramFilePath.asChar());
  // Frames count in Maya's interface unit until a "$rate" line changes it for the segments handled
  // after that line.
  MTime::Unit unit = MTime::uiUnit();
  eachParameterLine(file, false, [&](const MString& key, const MString& value) {
    if (value.length() == 0) return true;
    if (keywordIs(kKeyHeartSeparate, key.asChar())) {
      if (parseBoolWord(value.asChar(), heart.separateHeartAnimation)) {
        MAYA_INFO("Setting separate heart animation to '%s'", heart.separateHeartAnimation ? "yes" : "no");
      }
    } else if (key == "$rate") {
      if (value == "24" || value == "30") {
        unit = value == "24" ? MTime::kFilm : MTime::kNTSCFrame;
        MAYA_INFO("Frame rate set to %s", value.asChar());
      } else {
        MAYA_WARNING("Ignoring unrecognised Animation setting '%s' of '%s'", key.asChar(), value.asChar());
      }
    } else if (isSegmentName(key.asChar())) {
      // Any key that is not a reserved word is taken as a segment name, so a misspelt setting ends
      // up here and is refused with a warning unless its value has two parts.
      addSegment(key, value, unit, heart);
    }
    return true;
  });
  MAYA_INFO("Total Authored segment keys = %u", static_cast<unsigned int>(heart.segmentTimes.size()));
  int index = 0;
  for (const auto& [time, frame] : heart.segmentTimes) {
    MAYA_INFO("\tindex %d, frame = %lf (%lf)", index++, static_cast<double>(frame), time.as(MTime::kSeconds));
  }
  return true;
}

unsigned int JBuilder::setAnimationQuality(int quality, bool sampling) {
  animationQuality = quality;
  frameSampling = sampling;
  const Utils::Ref<JServerHelpers::AnimEps> tolerances =
      JServerHelpers::AnimEps::create(static_cast<unsigned int>(quality), sampling);
  unsigned int result = kNoQuality;
  // The first call, from the builder's constructor, finds no stack and creates one with its
  // tolerances at the bottom; later calls push on top.
  if (tolerances && samplingStack) {
    result = samplingStack->push(tolerances);
  } else if (tolerances) {
    samplingStack = JServerHelpers::AnimEpsStack::create(tolerances);
    if (samplingStack) result = 0;
  }
  if (result != 0) MAYA_ERROR("Problem setting Animation Quality");
  return result;
}

// Returns true only when a set was pushed, which is the caller's sign that it must pop one.
bool JBuilder::readSamplingSettings(const MString& fileName) {
  if (!samplingStack) return false;
  Utils::Ref<JServerHelpers::AnimEps> settings;
  // Starting from the set on top means that keys the file does not mention keep their current
  // values.
  if (samplingStack->top(settings) != 0 || !settings) {
    MAYA_ERROR("Problem Parsing Animation Sampling settings");
    return false;
  }
  MAYA_INFO("Checking for Animation Sampling settings");
  std::istringstream file;
  if (!openParameterFile(file, fileName)) return false;
  MAYA_INFO("Looking for Animation Sampling settings in '%s'", paramFilePath.asChar());
  bool changed = false, refused = false;
  eachParameterLine(file, false, [&](const MString& key, const MString& value) {
    if (value.length() == 0) return true;
    const char* text = value.asChar();
    if (keywordIs(kKeyEpsQuality, key.asChar())) {
      const int quality = atoi(text);
      // The file counts qualities from 1 to 5 and the engine helper from 0 to 4, so "3" sets 2.
      // Text that is no number reads as 0 and is refused.
      refused = quality < 1 || quality > 5;
      if (refused) {
        MAYA_ERROR("Invalid 'epsquality' Setting '%d' must be between 1 and 5", quality);
        return false;
      }
      settings->setQuality(static_cast<unsigned int>(quality - 1));
    } else if (keywordIs(kKeyFrameSample, key.asChar())) {
      // "true" in any case or a nonzero number switches it on; other words, "yes" among them, read
      // as 0 and switch it off.
      settings->setFrameSample(strcasecmp(text, "true") == 0 || atoi(text) != 0);
    } else if (keywordIs(kKeyEpsPosition, key.asChar())) {
      settings->setPositionEps(strtof(text, nullptr));
    } else if (keywordIs(kKeyEpsRotation, key.asChar())) {
      settings->setRotationEps(strtof(text, nullptr));
    } else if (keywordIs(kKeyEpsScale, key.asChar())) {
      settings->setScaleEps(strtof(text, nullptr));
    } else {
      return true;
    }
    changed = true;
    return true;
  });
  if (refused || !changed) return false;
  if (samplingStack->push(settings) != 0) {
    MAYA_ERROR("Problem Saving Animation Sampling settings");
    return false;
  }
  return true;
}

void JBuilder::readHeartParameters() {
  // Cleared once for all hearts, as readLodInfo appends: the list then holds the entries of every
  // heart's file together.
  lodInfos.clear();
  for (const HeartRecord& heart : hearts) readLodInfo(parameterFileName(heart));
  for (HeartRecord& heart : hearts) readMarkups(parameterFileName(heart), heart);
}

void JBuilder::finishHearts() {
  for (HeartRecord& heart : hearts) {
    const MString fileName = parameterFileName(heart);
    exportHeartAnimation(fileName, heart);
    // exportInfos keeps the flags of the last file read, so they are applied within the same turn,
    // before the next heart's file replaces them.
    readGeometrySettings(fileName);
    // The default box and the cluster instance come before applyGeometrySettings, which works on
    // the instances made so far.
    if (buildDefaultCollideBoxes) buildDefaultCollideBox(heart);
    J::ClusterInstance instance;
    if (heart.converter) createClusterInstance(heart, instance);
    applyGeometrySettings(heart);
    if (!heart.converter) continue;
    // The converter is let go last, after the cluster instance has been made.
    heart.converter->removeConverted();
    heart.converter = nullptr;
  }
}
