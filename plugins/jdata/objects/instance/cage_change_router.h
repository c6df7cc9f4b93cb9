// Routes the scene-data tool's object changes to the instance visualisers they concern. Each visualiser files
// the objects it follows, its instance and the groups above it; a change of any other object ends after one
// look-up of its hash, before a visualiser is called or an engine object of a visualiser read. One router
// serves every visualiser, so that a change costs the same however many instances are marked.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "jejwidgets/jdata.h"
#include "jserver/object.h"

namespace JEditor {

class InstanceVisualiser;

class CageChangeRouter : public QObject {
  Q_OBJECT

 public:
  static CageChangeRouter& instance();

  // What the visualiser follows from now on, in place of what it followed before; listens to the scene-data
  // tool of now when it is not listening to it yet.
  void follow(InstanceVisualiser* follower, const std::vector<J::Object>& objects);
  void forget(InstanceVisualiser* follower);
  // How many visualisers follow the object.
  std::size_t followersOf(const J::Object& object) const;

 public slots:
  // Calls onObjectChanged of every visualiser that follows the object.
  void onObjectChanged(const J::Object& object);

 private:
  // The objects filed under one hash, by their followers: a follower leaves a bucket in time of its own
  // entries, however many others follow a shared group.
  using Bucket = std::unordered_multimap<InstanceVisualiser*, J::Object>;

  void listen();
  void drop(InstanceVisualiser* follower);

  QPointer<JData> data_;
  std::unordered_map<std::size_t, Bucket> byHash_;
  // The hashes each follower is filed under, taken when filed: a destroyed object's hash differs.
  std::unordered_map<InstanceVisualiser*, std::vector<std::size_t>> hashesOf_;
};

}  // namespace JEditor
