// The animation targets keep what they are given: the stand-in plays nothing itself. A heart's target keeps
// its markups as one fact of the attached object's concept (formats.md), so that a target attached later, in
// another run, reads what an exporter added.
#include "jgamedev/animation_target.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jgamedev/library.h"
#include "jserver/concept.h"
#include "knowledge.h"

namespace GameDev {

namespace {

constexpr Com::Result kNotSetUp = static_cast<Com::Result>(0x80000000u);

class MarkerAnimationTargetObject : public Com::ComObject<MarkerAnimationTarget> {
 public:
  Com::Result animated(J::Object& animated) override {
    animated = animated_;
    return animated_.valid() ? Com::kOk : kNotSetUp;
  }

  J::Object animation() override { return animation_; }
  J::Clip clip() override { return clip_; }
  unsigned int segment() override { return segment_; }

  Com::Result playSegment(unsigned int segment) override {
    segment_ = segment;
    return Com::kOk;
  }

  Com::Result setUp(const J::Object& animated, const J::Object& animation, const J::Clip& clip) override {
    if (!animated.valid()) return Com::kInvalidArgument;
    animated_ = animated;
    animation_ = animation;
    clip_ = clip;
    return Com::kOk;
  }

 private:
  J::Object animated_;
  J::Object animation_;
  J::Clip clip_;
  unsigned int segment_ = 0;
};

using Markups = std::vector<std::pair<std::string, int>>;

// One line a markup, in the order added: the transform index, a blank, the name.
std::string markupText(const Markups& markups) {
  std::string text;
  for (const auto& [name, transformIndex] : markups) text += std::to_string(transformIndex) + " " + name + "\n";
  return text;
}

Markups markupsOfText(const char* text) {
  Markups markups;
  for (const char* line = text; line && *line;) {
    const char* end = std::strchr(line, '\n');
    const std::string entry(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    const size_t blank = entry.find(' ');
    if (blank != std::string::npos) {
      markups.emplace_back(entry.substr(blank + 1), std::atoi(entry.substr(0, blank).c_str()));
    }
    line = end ? end + 1 : nullptr;
  }
  return markups;
}

class HeartAnimationTargetObject : public Com::ComObject<HeartAnimationTarget> {
 public:
  J::Object attachedTo() override { return attached_; }

  // Markups added before are kept after those the object's concept holds.
  Com::Result attach(const J::Object& object) override {
    if (!object.valid()) return Com::kInvalidArgument;
    attached_ = object;
    holder_ = J::Concept(object);
    Markups pending = std::move(markups_);
    markups_ = markupsOfText(J::Concept::valueAsText(firstValue(holder_, J::Concept(kMarkupsRelation))));
    markups_.insert(markups_.end(), pending.begin(), pending.end());
    if (!pending.empty()) store();
    return Com::kOk;
  }

  unsigned int markupCount() override { return static_cast<unsigned int>(markups_.size()); }

  bool markup(unsigned int index, const char** name, int* transformIndex) override {
    if (index >= markups_.size()) return false;
    *name = markups_[index].first.c_str();
    *transformIndex = markups_[index].second;
    return true;
  }

  // A name with a line break is refused: the stored text keeps one markup a line.
  Com::Result addMarkup(const char* name, int transformIndex) override {
    if (!name || std::strchr(name, '\n')) return Com::kInvalidArgument;
    markups_.emplace_back(name, transformIndex);
    store();
    return Com::kOk;
  }

 private:
  void store() {
    if (!holder_.valid()) return;
    const J::Concept relation = conceptOf(kMarkupsRelation, J::Database::find(holder_));
    forgetFacts(holder_, relation);
    holder_.let(relation, J::ConceptValue(markupText(markups_).c_str()));
  }

  J::Object attached_;
  // The attached object's concept, which keeps the markups; invalid for an object without one.
  J::Concept holder_;
  Markups markups_;
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<MarkerAnimationTargetObject>> markerRegistrar(
    kMarkerAnimationTargetClassId);
const Com::ClassRegistrar<Com::NonAggregatableClassFactory<HeartAnimationTargetObject>> heartRegistrar(
    kHeartAnimationTargetClassId);

}  // namespace

}  // namespace GameDev
