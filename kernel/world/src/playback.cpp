#include "jkworld/playback.h"

#include "jkstore/field_info.h"

namespace {

const JtKnowableDescription<JtPlayback> kPlaybackKnowable("LJtStorable<JtPlayback>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtPlayback, "LJtKnowable<JtPlayback>;",
                        JT_FIELD_FLAGS(JtPlayback, active_, "I", FieldInfo::kTransient),
                        JT_FIELD_FLAGS(JtPlayback, tracks_, "*LJtPlaybackTrack;", FieldInfo::kTransient))

JtPlayback::JtPlayback() : active_(0), tracks_(nullptr) {}

JtPlayback::JtPlayback(JtRegBlank* blank) : JtKnowable<JtPlayback>(blank), active_(0), tracks_(nullptr) {}

JtPlayback::JtPlayback(const JtPlayback& other) : JtKnowable<JtPlayback>(other), active_(0), tracks_(nullptr) {}

JtPlayback& JtPlayback::operator=(const JtPlayback& other) {
  if (this == &other) return *this;
  JtKnowable<JtPlayback>::operator=(other);
  freeTracks();
  active_ = 0;
  return *this;
}

JtPlayback::~JtPlayback() { freeTracks(); }

void JtPlayback::freeTracks() {
  while (tracks_) {
    JtPlaybackTrack* next = tracks_->next;
    delete tracks_;
    tracks_ = next;
  }
}

void JtPlayback::update(float) {}

JtPlaybackTrack* JtPlayback::registerTrack(unsigned int index) {
  JtPlaybackTrack* existing = track(index);
  if (existing) {
    ++existing->useCount;
    return existing;
  }
  JtPlaybackTrack* made = new JtPlaybackTrack;
  made->index = index;
  made->useCount = 1;
  made->next = tracks_;
  tracks_ = made;
  return made;
}

void JtPlayback::unregisterTrack(JtPlaybackTrack* track) {
  for (JtPlaybackTrack** link = &tracks_; *link; link = &(*link)->next) {
    if (*link != track) continue;
    if (--track->useCount == 0) {
      *link = track->next;
      delete track;
    }
    return;
  }
}

JtPlaybackTrack* JtPlayback::track(unsigned int index) const {
  for (JtPlaybackTrack* at = tracks_; at; at = at->next) {
    if (at->index == index) return at;
  }
  return nullptr;
}

unsigned int JtPlayback::trackCount() const {
  unsigned int count = 0;
  for (const JtPlaybackTrack* at = tracks_; at; at = at->next) ++count;
  return count;
}
