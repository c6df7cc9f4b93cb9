/*
 * Keeps listeners in a singly linked list, newest first, that may be changed while an event is
 * being posted. During a posting a frame on the stack heads the list and holds the cursor; a
 * nested posting puts its own frame in front and takes over the chain. Entries removed meanwhile
 * are only marked with a null listener, and are freed when the outermost posting ends.
 */
#include "jemanager/listener_list.h"

#include "jemanager/event_listener.h"

namespace JEditor {

// An entry, or the head of a posting frame (whose second field is the list itself).
struct ListenerListBase::Node {
  Node* next;
  void* second;
};

struct ListenerListBase::Frame : Node {
  Node* cursor;
  Frame* enclosing;
  int removed;
};

namespace {

EventListenerBase* listenerOf(void* second) { return static_cast<EventListenerBase*>(second); }

// A listener that does not implement the interface for the event's type counts as returning 0, so
// the posting goes on to the next one.
int callListener(EventListenerBase& listener, JeEvent& event) {
  if (event.type() == kPointerEvent) {
    if (auto* pointer = dynamic_cast<PointerListener*>(&listener))
      return pointer->onEvent(static_cast<PointerEvent&>(event));
  } else if (event.type() == kKeyEvent) {
    if (auto* key = dynamic_cast<KeyListener*>(&listener)) return key->onEvent(static_cast<KeyEvent&>(event));
  }
  return 0;
}

}  // namespace

ListenerListBase::ListenerListBase() = default;

ListenerListBase::~ListenerListBase() { clear(); }

bool ListenerListBase::isFrame(const Node* node) const { return node != nullptr && node->second == this; }

ListenerListBase::Frame* ListenerListBase::headFrame() const {
  return isFrame(head_) ? static_cast<Frame*>(head_) : nullptr;
}

void ListenerListBase::addListener(EventListenerBase& listener) {
  // Keeps a listener from being entered twice: adding it again moves it to the front.
  removeListener(listener);
  Node* node = new Node{nullptr, &listener};
  listener.attached();
  if (Frame* frame = headFrame()) {
    // The new entry goes ahead of the cursor's place, so the posting that is running does not call
    // it.
    node->next = frame->next;
    frame->next = node;
  } else {
    node->next = head_;
    head_ = node;
  }
}

bool ListenerListBase::removeListener(EventListenerBase& listener) {
  Node** link = &head_;
  while (*link != nullptr && (isFrame(*link) || (*link)->second != &listener)) link = &(*link)->next;
  Node* entry = *link;
  if (entry == nullptr) return false;
  // A running posting may have its cursor on this entry. The null mark makes postings skip it,
  // while the node stays linked and is counted for freeing later.
  entry->second = nullptr;
  listener.detached();
  if (Frame* frame = headFrame()) {
    ++frame->removed;
  } else {
    *link = entry->next;
    delete entry;
  }
  return true;
}

int ListenerListBase::postEvent(JeEvent& event) { return empty() ? 0 : _postEvent(event); }

int ListenerListBase::postEventAuto(JeEvent& event) { return empty() ? 0 : _postEvent(event); }

// A posting's frame lives on its stack and heads the list only while it runs: endPosting, or a clear() from a
// listener, unlinks it before the function returns, which the optimiser's dangling-pointer check cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
int ListenerListBase::_postEvent(JeEvent& event) {
  Frame frame{};
  frame.second = this;
  if (Frame* interrupted = headFrame()) {
    // The interrupted frame gives up the chain but keeps its cursor, which stays valid because no
    // entry is freed by a removal during a posting.
    frame.next = interrupted->next;
    interrupted->next = nullptr;
    frame.enclosing = interrupted;
  } else {
    frame.next = head_;
  }
  frame.cursor = frame.next;
  while (frame.cursor != nullptr && frame.cursor->second == nullptr) frame.cursor = frame.cursor->next;
  head_ = &frame;
  int result = 0;
  while (frame.cursor != nullptr) {
    result = callListener(*listenerOf(frame.cursor->second), event);
    // clear() has already unlinked this frame, so endPosting() must not run on it.
    if (frame.second == nullptr) return result;  // the list was cleared under the posting
    // A result other than 0 ends the posting and is returned; later listeners do not see the
    // event.
    if (result != 0) break;
    do frame.cursor = frame.cursor->next;
    while (frame.cursor != nullptr && frame.cursor->second == nullptr);
  }
  endPosting(frame);
  return result;
}
#pragma GCC diagnostic pop

void ListenerListBase::endPosting(Frame& frame) {
  if (head_ == &frame) {
    if (Frame* enclosing = frame.enclosing) {
      // The chain goes back with any entries added meanwhile, and the count moves outwards: 2
      // removals in the nested posting and 1 in the outer one make 3 entries to free at the end.
      enclosing->next = frame.next;
      enclosing->removed += frame.removed;
      head_ = enclosing;
    } else {
      head_ = frame.next;
      freeDeadEntries(frame.removed);
    }
    return;
  }
  // A frame that is not at the head has already given its chain to a later one, so it just leaves
  // the row of enclosing frames and passes on its count.
  for (Frame* later = headFrame(); later != nullptr; later = later->enclosing) {
    if (later->enclosing == &frame) {
      later->enclosing = frame.enclosing;
      later->removed += frame.removed;
      return;
    }
  }
}

// Stops once `count` marked entries are freed, without walking the rest of the list.
void ListenerListBase::freeDeadEntries(int count) {
  Node** link = &head_;
  while (count > 0 && *link != nullptr) {
    Node* entry = *link;
    if (entry->second == nullptr) {
      *link = entry->next;
      delete entry;
      --count;
    } else {
      link = &entry->next;
    }
  }
}

void ListenerListBase::clear() {
  if (Frame* frame = headFrame()) {
    // The newest frame alone holds the chain. Marking all frames tells their postings to return
    // without touching the list.
    head_ = frame->next;
    for (; frame != nullptr; frame = frame->enclosing) {
      frame->second = nullptr;
      frame->cursor = nullptr;
    }
  }
  while (head_ != nullptr) {
    Node* entry = head_;
    head_ = entry->next;
    EventListenerBase* listener = listenerOf(entry->second);
    delete entry;
    // Called after the entry is unlinked and freed, so the list is consistent if the listener
    // calls back into it. Marked entries are skipped, as they were detached on removal.
    if (listener != nullptr) listener->detached();
  }
}

}  // namespace JEditor
