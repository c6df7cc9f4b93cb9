/*
 * Turns the motion of Maya transforms into linear position, rotation and scale keys of engine
 * animations. sampleHeartAnimation drives the work: gatherRawSamples steps Maya's current time
 * once through the key times of all transforms and stores raw samples, then the add functions
 * reduce them within the tolerances and write the keys, with extra ones at segment times. Each
 * transform takes three consecutive tracks, in the order position, rotation, scale. Reading a
 * transform depends on Maya's current time, which this code moves and does not put back.
 */
#include <math.h>

#include <algorithm>

#include "jbuilder.h"
#include "maya_log.h"
#include "mayaapi/MAnimControl.h"
#include "sample_reduction.h"

namespace {

constexpr unsigned int kFailure = 0x80000000u;

double seconds(const MTime& time) { return time.as(MTime::kSeconds); }

// Adds to the running total of one kind of sample; a transform with none is not logged.
void countSamples(const char* message, size_t samples, unsigned int& total) {
  if (samples == 0) return;
  MAYA_INFO(message, static_cast<unsigned int>(samples));
  total += static_cast<unsigned int>(samples);
}

Maths::Vec4<float> point(const Maths::Vec3<float>& p) { return Maths::Vec4<float>(p.x, p.y, p.z, 1.0f); }

// The largest of the three factors goes into all four components, so (1, 2, 0.5) becomes (2, 2, 2,
// 2) and uneven scaling is not kept.
Maths::Vec4<float> uniform(const Maths::Vec3<float>& scale) {
  const float largest = std::max(scale.x, std::max(scale.y, scale.z));
  return Maths::Vec4<float>(largest, largest, largest, largest);
}

// The keys of one track: one at each sample's time (`keyOf` gives its value), then one at each segment time
// that has none (`atSegment` gives its value), each time once. No samples, no keys.
template <class KeyOf, class AtSegment>
void addTrackKeys(J::Animation& animation, unsigned int track, const std::vector<MTime>& times, KeyOf keyOf,
                  const std::map<MTime, float>& segmentTimes, AtSegment atSegment, unsigned int& keys) {
  if (times.empty()) return;
  // Times are compared in seconds, the unit the keys are written in, so the same moment given in
  // different time units still makes one key.
  std::set<double> keyed;
  auto addOnce = [&](const MTime& time, const Maths::Vec4<float>& value) {
    if (!keyed.insert(seconds(time)).second) return;
    ++keys;
    animation.addKey(track, J::Animation::kLinear, static_cast<float>(seconds(time)), value);
  };
  for (size_t s = 0; s < times.size(); ++s) addOnce(times[s], keyOf(s));
  for (const auto& segment : segmentTimes) {
    // The test looks redundant beside the one in addOnce, but it spares atSegment, which may have
    // to move Maya's time. Segment keys follow the sample keys: samples at 0 and 2 with segments
    // at 1 and 2 are added as 0, 2, 1.
    if (!keyed.count(seconds(segment.first))) addOnce(segment.first, atSegment(segment.first));
  }
}

// The keys of a track of vectors (positions or scales): its samples reduced, then a key made by `keyOf` of each
// sample and of the transform's vector at each segment time (`vectorAt`).
template <class VectorAt, class KeyOf>
void addVectorKeys(std::vector<MTime>& times, std::vector<Maths::Vec3<float>>& values, float tolerance,
                   J::Animation& animation, unsigned int track, const std::map<MTime, float>& segmentTimes,
                   VectorAt vectorAt, KeyOf keyOf, unsigned int& keys) {
  // Reduction comes before the segment times are added, so a segment time gets its key even where
  // the tolerance dropped the sample.
  reduceSamples(times, values, tolerance);
  addTrackKeys(
      animation, track, times, [&](size_t s) { return keyOf(values[s]); }, segmentTimes,
      [&](const MTime& time) { return keyOf(vectorAt(time)); }, keys);
}

}  // namespace

void expandToFrames(std::vector<MTime>& times) {
  if (times.empty()) return;
  const MTime first = times.front(), last = times.back();
  times.clear();
  for (MTime frame = first; frame <= last; frame = MTime(frame.value() + 1.0, frame.unit())) times.push_back(frame);
}

// The transform's local matrix at that time, read from Maya only the first time it is asked for.
// The cache is keyed by time alone, so it must not be shared between paths.
const MTransformationMatrix& JBuilder::matrixAt(const MDagPath& path, const MTime& time, MatrixCache& cache) {
  const auto found = cache.find(time);
  if (found != cache.end()) return found->second;
  MAnimControl::setCurrentTime(time);
  return cache.emplace(time, localTransform(path)).first->second;
}

// Returns 0, or kFailure if there are transforms to sample but no tolerances on the sampling
// stack. With neither there is nothing to do, and that counts as success.
unsigned int JBuilder::sampleHeartAnimation(HeartRecord& heart) {
  Utils::Ref<JServerHelpers::AnimEps> tolerances;
  if (samplingStack) samplingStack->top(tolerances);
  if (!tolerances) {
    if (heart.transforms.empty()) return 0;
    MAYA_ERROR("Problem with Animation Sampling settings");
    return kFailure;
  }
  heart.animation.open();
  if (heart.heartAnimation.valid()) heart.heartAnimation.open();
  // All transforms are gathered together before any keys are written, so Maya is evaluated once
  // for each distinct key time and not again for each transform.
  gatherRawSamples(*tolerances, heart.transforms);
  unsigned int bundleTrack = 0;
  for (size_t i = 0; i < heart.transforms.size(); ++i) {
    SampledTransform& sampled = heart.transforms[i];
    J::Animation target = heart.animation;
    unsigned int track = 0;
    // The heart's own record goes to the separate heart animation when there is one, at tracks 0
    // to 2, and takes no tracks in the bundle.
    if (static_cast<int>(i) == heart.ownRecord && heart.heartAnimation.valid()) {
      target = heart.heartAnimation;
    } else if (heart.bundle.valid()) {
      // Bundle entries are packed in the order they are met, starting at tracks 0, 3, 6 and so on.
      heart.bundle.addEntry(sampled.group, bundleTrack);
      track = bundleTrack;
      bundleTrack += 3;
    } else {
      // Without a bundle the converter's index fixes the tracks: index 4 takes 12, 13 and 14. A
      // group it does not know, or a heart without a converter, gives -1 and the transform is
      // skipped.
      const int index = heart.converter ? heart.converter->transformIndex(sampled.group) : -1;
      if (index == -1) {
        const J::Text groupName = sampled.group.name(), heartName = heart.group.name();
        MAYA_INFO("Not exporting animation on group '%s'  as it is not in cluster  '%s'",
                  static_cast<const char*>(groupName), static_cast<const char*>(heartName));
        continue;
      }
      track = 3u * static_cast<unsigned int>(index);
    }
    MAYA_INFO("Animation sampling node '%s'", sampled.path.fullPathName().asChar());
    // A new cache for each transform, shared by its three kinds of key, so a segment time is read
    // from Maya at most once for all of them.
    MatrixCache cache;
    addPositionKeys(sampled, target, track, *tolerances, heart.segmentTimes, cache);
    addRotationKeys(sampled, target, track + 1, *tolerances, heart.segmentTimes, cache);
    addScaleKeys(sampled, target, track + 2, *tolerances, heart.segmentTimes, cache);
  }
  heart.animation.close();
  if (heart.heartAnimation.valid()) heart.heartAnimation.close();
  MAYA_INFO("Sampling Epsilons position = '%.8f', rotation = '%.8f', scale = '%.8f'",
            static_cast<double>(tolerances->positionEps()), static_cast<double>(tolerances->rotationEps()),
            static_cast<double>(tolerances->scaleEps()));
  // These totals belong to the builder and are not reset here, so they include hearts sampled
  // before this one.
  MAYA_INFO("Total animation Samples Found: Position = '%u', rotation = '%u', scale = '%u'", positionSamples,
            rotationSamples, scaleSamples);
  MAYA_INFO("Total animation Shots Created: Position = '%u', rotation = '%u', scale = '%u'", positionKeys,
            rotationKeys, scaleKeys);
  return 0;
}

// Merges the key times of all transforms into one sorted list and walks it, with a cursor in each
// key list. With translate keys at 1 and 5 and a rotate key at 3, the walk visits 1, 3, 5 and
// stores only a rotation at 3. Each list must be ascending and free of duplicates, since a cursor
// left on a time already passed never moves again.
void JBuilder::gatherRawSamples(const JServerHelpers::AnimEps& tolerances, std::vector<SampledTransform>& transforms) {
  const bool everyFrame = tolerances.frameSample();
  std::vector<MTime> all;
  for (SampledTransform& sampled : transforms) {
    for (std::vector<MTime>* times : {&sampled.translateKeyTimes, &sampled.rotateKeyTimes, &sampled.scaleKeyTimes}) {
      if (everyFrame) expandToFrames(*times);
      all.insert(all.end(), times->begin(), times->end());
    }
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  // An end mark for each key list, so a cursor past the last key still reads a valid entry that
  // matches no real time. It is added after the merged list is built, or it would be sampled
  // itself. It stays in the lists, so key times must be filled afresh before a record is gathered
  // again.
  const MTime never(1e37, MTime::kFilm);
  for (SampledTransform& sampled : transforms) {
    sampled.positionTimes.clear();
    sampled.positions.clear();
    sampled.rotationTimes.clear();
    sampled.rotations.clear();
    sampled.scaleTimes.clear();
    sampled.scales.clear();
    sampled.nextTranslateKey = sampled.nextRotateKey = sampled.nextScaleKey = 0;
    sampled.translateKeyTimes.push_back(never);
    sampled.rotateKeyTimes.push_back(never);
    sampled.scaleKeyTimes.push_back(never);
  }
  MAYA_INFO("Gathering Raw animation data using %s sampling", everyFrame ? "Interpolated Frame" : "Key");
  for (const MTime& time : all) {
    MAnimControl::setCurrentTime(time);
    for (SampledTransform& sampled : transforms) {
      const bool moves = sampled.translateKeyTimes[sampled.nextTranslateKey] == time;
      const bool turns = sampled.rotateKeyTimes[sampled.nextRotateKey] == time;
      const bool scales = sampled.scaleKeyTimes[sampled.nextScaleKey] == time;
      // Skipped before the matrix is read, as reading it is the costly part.
      if (!moves && !turns && !scales) continue;
      const MTransformationMatrix matrix = localTransform(sampled.path);
      if (moves) {
        sampled.positionTimes.push_back(time);
        sampled.positions.push_back(transformPosition(matrix));
        ++sampled.nextTranslateKey;
      }
      if (turns) {
        sampled.rotationTimes.push_back(time);
        sampled.rotations.push_back(transformRotation(matrix));
        ++sampled.nextRotateKey;
      }
      if (scales) {
        sampled.scaleTimes.push_back(time);
        sampled.scales.push_back(transformScale(matrix));
        ++sampled.nextScaleKey;
      }
    }
  }
}

void JBuilder::addPositionKeys(SampledTransform& sampled, J::Animation& animation, unsigned int track,
                               const JServerHelpers::AnimEps& tolerances, const std::map<MTime, float>& segmentTimes,
                               MatrixCache& cache) {
  // Counted before the reduction in addVectorKeys shrinks the samples, so the log shows the raw
  // number.
  countSamples("\tFound %u raw position samples", sampled.positions.size(), positionSamples);
  const auto positionAt = [&](const MTime& time) { return transformPosition(matrixAt(sampled.path, time, cache)); };
  addVectorKeys(sampled.positionTimes, sampled.positions, tolerances.positionEps(), animation, track, segmentTimes,
                positionAt, point, positionKeys);
}

void JBuilder::addRotationKeys(SampledTransform& sampled, J::Animation& animation, unsigned int track,
                               const JServerHelpers::AnimEps& tolerances, const std::map<MTime, float>& segmentTimes,
                               MatrixCache& cache) {
  countSamples("\tFound %u raw rotation samples", sampled.rotations.size(), rotationSamples);
  reduceSamples(sampled.rotationTimes, sampled.rotations, tolerances.rotationEps());
  std::vector<Maths::Quat4f>& rotations = sampled.rotations;
  // Each sample in the hemisphere of the one before it, so that the keys between them turn the short way.
  const auto keyOf = [&](size_t s) {
    // A reference, so a flipped sample is stored and the next one is compared with the flipped
    // value. This needs the samples visited in order. After (0, 0, 0, 1), the sample (0, 0, 0.1,
    // -0.99) has a dot product of -0.99 and becomes (0, 0, -0.1, 0.99), the same rotation.
    Maths::Quat4f& q = rotations[s];
    // The first sample is compared with itself, which gives no negative product, so it keeps its
    // sign.
    const Maths::Quat4f& before = rotations[s > 0 ? s - 1 : s];
    if (q.x * before.x + q.y * before.y + q.z * before.z + q.w * before.w < 0.0f) q = Maths::Quat4f(-q.x, -q.y, -q.z, -q.w);
    // Set here and not before the call, so a track without rotation samples is never marked as a
    // quaternion track.
    animation.setQuaternionTrack(track, true);
    return Maths::Vec4<float>(q.x, q.y, q.z, q.w);
  };
  const auto atSegment = [&](const MTime& time) {
    const Maths::Quat4f q = transformRotation(matrixAt(sampled.path, time, cache));
    return Maths::Vec4<float>(q.x, q.y, q.z, q.w);
  };
  addTrackKeys(animation, track, sampled.rotationTimes, keyOf, segmentTimes, atSegment, rotationKeys);
}

void JBuilder::addScaleKeys(SampledTransform& sampled, J::Animation& animation, unsigned int track,
                            const JServerHelpers::AnimEps& tolerances, const std::map<MTime, float>& segmentTimes,
                            MatrixCache& cache) {
  countSamples("\tFound %u raw scale samples", sampled.scales.size(), scaleSamples);
  const auto scaleAt = [&](const MTime& time) { return transformScale(matrixAt(sampled.path, time, cache)); };
  // The reduction works on all three factors, and only the samples left are made uniform. A change
  // in a smaller factor can therefore keep a sample whose key equals its neighbour's.
  addVectorKeys(sampled.scaleTimes, sampled.scales, tolerances.scaleEps(), animation, track, segmentTimes, scaleAt,
                uniform, scaleKeys);
}
