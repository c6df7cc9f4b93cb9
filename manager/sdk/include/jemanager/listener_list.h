// A list of event listeners that does not own them. Postings call the newest listener first; listeners may add
// and remove listeners, post again to the same list or destroy the list while they are called.
#pragma once

#include "jemanager/export.h"

namespace JEditor {

class EventListenerBase;
class JeEvent;

class JEMANAGER_API ListenerListBase {
 public:
  ListenerListBase();
  // Tells every listener still in the list detached(); postings under way end quietly.
  ~ListenerListBase();
  ListenerListBase(const ListenerListBase&) = delete;
  ListenerListBase& operator=(const ListenerListBase&) = delete;

  // Puts the listener first (moving it there when it is in the list already).
  void addListener(EventListenerBase& listener);
  // False when the listener is not in the list.
  bool removeListener(EventListenerBase& listener);
  bool empty() const { return head_ == nullptr; }

  // Calls the listeners' onEvent until one answers non-zero, and answers that (0 when none does).
  int postEvent(JeEvent& event);
  int postEventAuto(JeEvent& event);

 private:
  struct Node;
  struct Frame;

  int _postEvent(JeEvent& event);
  bool isFrame(const Node* node) const;
  Frame* headFrame() const;
  void endPosting(Frame& frame);
  void freeDeadEntries(int count);
  void clear();

  Node* head_ = nullptr;
};

}  // namespace JEditor
