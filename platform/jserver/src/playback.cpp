/*
 * Gives handles for playbacks and animation bundles, and passes the world's animation started and
 * finished messages on to listeners. Methods that are given a playback, group or animation turn it
 * into a typed reference first, answer kRefused when its kind is wrong, and do their work in a
 * callback that readFrom or writeTo runs on the kernel object. All listeners sit in one
 * process-wide registry, which is attached to the message sender only while it has entries.
 */
#include "jserver/playback.h"

#include <algorithm>
#include <vector>

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// The listeners of every playback, hearing the world's messages while any is registered.
class PlaybackListeners : public JtMsgListener {
 public:
  static PlaybackListeners& instance() {
    static PlaybackListeners listeners;
    return listeners;
  }

  // The sender is made first, so that it outlives the registry.
  PlaybackListeners() : sender_(JtMsgSender::theSender()) {}
  ~PlaybackListeners() override { listen(false); }

  // Keeps a pair of playback and listener once, so adding it twice still gives one call per
  // message, and a single remove undoes both. The pointer is not owned: the listener has to stay
  // alive until it is removed.
  bool add(const JtOIDRefBase& playback, PlaybackListener* listener) {
    if (find(playback, listener) == entries_.end()) entries_.push_back({playback, listener});
    listen(true);
    return true;
  }

  bool remove(const JtOIDRefBase& playback, PlaybackListener* listener) {
    const auto found = find(playback, listener);
    if (found == entries_.end()) return false;
    entries_.erase(found);
    // Losing the last entry detaches the registry from the sender; the next add attaches it again.
    listen(!entries_.empty());
    return true;
  }

  void receive(const JtMessage& message) override {
    const auto* event = dynamic_cast<const JtAPIMessage*>(&message);
    if (!event || (event->type() != JtAPIMessage::kAnimationStarted && event->type() != JtAPIMessage::kAnimationFinished)) {
      return;
    }
    const bool started = event->type() == JtAPIMessage::kAnimationStarted;
    const JtOIDRefBase subject = event->subject();
    // The round runs over a copy, because a callback may add or remove listeners and so invalidate
    // iterators into entries_. A listener added during the round first hears the next message.
    const std::vector<Entry> told = entries_;
    for (const Entry& entry : told) {
      // The pair is looked up again in the live list, so a listener that an earlier callback of
      // this round removed, and perhaps destroyed, is not called.
      if (entry.playback != subject || find(entry.playback, entry.listener) == entries_.end()) continue;
      const Playback playback = handleOf<Playback>(subject);
      if (started) {
        entry.listener->onAnimationStarted(playback);
      } else {
        entry.listener->onAnimationFinished(playback);
      }
    }
  }

 private:
  struct Entry {
    JtOIDRefBase playback;
    PlaybackListener* listener;
  };

  std::vector<Entry>::iterator find(const JtOIDRefBase& playback, PlaybackListener* listener) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return entry.listener == listener && entry.playback == playback;
    });
  }

  // Acts only on a change, so add can ask for listening each time without registering twice with
  // the sender.
  void listen(bool on) {
    if (on == listening_) return;
    if (on) {
      sender_.addListener(this);
    } else {
      sender_.removeListener(this);
    }
    listening_ = on;
  }

  JtMsgSender& sender_;
  std::vector<Entry> entries_;
  bool listening_ = false;
};

}  // namespace

PlaybackListener::~PlaybackListener() = default;
// Both events do nothing by default, so a listener overrides only the one it needs.
void PlaybackListener::onAnimationStarted(const Playback&) {}
void PlaybackListener::onAnimationFinished(const Playback&) {}

unsigned int Playback::addListener(PlaybackListener* listener) {
  const JtOIDRef<JtPlayback> playback = referenceAs<JtPlayback>(*this);
  if (!playback.valid() || !listener) return kRefused;
  return PlaybackListeners::instance().add(playback, listener) ? 0 : kRefused;
}

unsigned int Playback::removeListener(PlaybackListener* listener) {
  const JtOIDRef<JtPlayback> playback = referenceAs<JtPlayback>(*this);
  if (!playback.valid() || !listener) return kRefused;
  return PlaybackListeners::instance().remove(playback, listener) ? 0 : kRefused;
}

Playback Playback::create() {
  // The protector holds the new object while its reference is read and the handle is made.
  const JtProtector<JtPlayback> playback(new JtPlayback);
  return handleOf<Playback>(playback->self());
}

unsigned int Playback::playAnimation(Mode mode, const Animation& animation, float speed, float blend, float start,
                                     float end) {
  // Checked before the cast below, which would pass any other number on as a kernel mode.
  if (mode != kPlayNow && mode != kQueue) return kRefused;
  const JtOIDRef<JtAnimation> played = referenceAs<JtAnimation>(animation);
  // An empty animation handle goes through as an empty reference; only a handle to an object of
  // another kind is refused.
  if (animation.valid() && !played.valid()) return kRefused;
  return writeTo<JtPlayback>(*this, [&](JtPlayback& playback) {
    return playback.playAnimation(static_cast<JtPlayback::PlaybackMode>(mode), played, speed, blend, start, end);
  });
}

AnimationBundle AnimationBundle::create(const char* name, const Database& database) {
  return AnimationBundle(recordOfNew(new JtAnimationBundle, name, database));
}

unsigned int AnimationBundle::addEntry(const Group& group, unsigned int firstTrack) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return kRefused;
  return writeTo<JtAnimationBundle>(*this,
                                    [&](JtAnimationBundle& bundle) { return bundle.addEntry(mover, firstTrack); });
}

unsigned int AnimationBundle::entryCount() const {
  return readFrom<JtAnimationBundle>(*this, 0u, [](JtAnimationBundle& bundle) { return bundle.entryCount(); });
}

unsigned int AnimationBundle::getEntry(unsigned int entry, Group& group, unsigned int& firstTrack) const {
  return readFrom<JtAnimationBundle>(*this, J::kRefused, [&](JtAnimationBundle& bundle) {
    // Returns before group and firstTrack are touched. With 3 entries, indexes 0 to 2 pass and 3
    // is refused.
    if (entry >= bundle.entryCount()) return J::kRefused;
    JtOIDRef<JtMover> mover;
    const unsigned int result = bundle.getEntry(entry, mover, firstTrack);
    // Assigned whatever the result is, so a caller should test the result before using the group.
    group = handleOf<Group>(mover);
    return result;
  });
}

unsigned int AnimationBundle::setPlayback(const Playback& playback) {
  const JtOIDRef<JtPlayback> player = referenceAs<JtPlayback>(playback);
  // Follows the rule of playAnimation: an empty handle reaches the bundle as an empty reference,
  // another kind is refused.
  if (playback.valid() && !player.valid()) return J::kRefused;
  return writeTo<JtAnimationBundle>(*this, [&player](JtAnimationBundle& bundle) { return bundle.setPlayback(player); });
}

// Builds a new bundle with no name and no database, entry by entry. The movers are shared with the
// original rather than duplicated, and the original's playback is not carried over.
AnimationBundle AnimationBundle::copy() const {
  const JtProtector<JtAnimationBundle> original = pinnedAs<JtAnimationBundle>(*this);
  if (!original.valid()) return AnimationBundle();
  JtAnimationBundle* made = new JtAnimationBundle;
  for (unsigned int i = 0; i < original->entryCount(); ++i) {
    JtOIDRef<JtMover> mover;
    unsigned int firstTrack = 0;
    original->getEntry(i, mover, firstTrack);
    made->addEntry(mover, firstTrack);
  }
  return AnimationBundle(recordOfNew(made, nullptr, Database()));
}

}  // namespace J
