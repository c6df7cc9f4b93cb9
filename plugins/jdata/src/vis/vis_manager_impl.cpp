#include "vis/vis_manager_impl.h"

#include <algorithm>
#include <list>
#include <unordered_map>
#include <vector>

#include "cluster/cluster_vis.h"
#include "jemanager/je_event.h"
#include "jemanager/event_listener.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/database.h"
#include "jserver/list.h"
#include "vis/marker_router.h"
#include "vis/scene_scale_pref.h"
#include "vis/screen_listener.h"

namespace JEditor {

namespace {

constexpr VisType kActive = 1;

struct Entry {
  Utils::Ref<Visualisee> visualisee;
  bool ordinary = false;
  bool active = false;
  Utils::Ref<Visualiser> visualiser;
  // Whether its object was there when it was marked: one destroyed since is stale and matches no visualisee.
  bool objectWasValid = false;
  // The hashes it is indexed by, those of its visualisee and of its object when it was marked.
  std::size_t visualiseeHash = 0;
  std::size_t objectHash = 0;
};

using Entries = std::list<Entry>;
using Index = std::unordered_multimap<std::size_t, Entries::iterator>;

bool isStale(const Entry& entry) { return entry.objectWasValid && !entry.visualisee->object().valid(); }

// Whether the entry still stands for the visualisee. Two invalid handles are equal, so an entry whose object
// was destroyed unannounced would otherwise match every visualisee of a destroyed object.
bool standsFor(const Entry& entry, const Visualisee& visualisee) {
  return !isStale(entry) && *entry.visualisee == visualisee;
}

bool shownGroup(const J::Group& group) { return group.valid() && group.isPersistent(); }

bool clusteredGeom(const Visualisee& visualisee) { return visualisee.typeName() == QLatin1String("ClusteredGeom"); }

// A clustered geometry's own marks are drawn only while the cluster preferences show them; its entry stays
// meanwhile, without a visualiser.
Utils::Ref<Visualiser> visualiserFor(Visualisee& visualisee, VisType type) {
  if (clusteredGeom(visualisee) && !clusterVis()->showGeoms()) return Utils::Ref<Visualiser>();
  return visualisee.createVisualiser(type);
}

}  // namespace

// The screen's pointer listener: each event is picked through the camera layer it came from.
class VisManagerImpl::Impl : public ScreenListener {
 public:
  int onEvent(PointerEvent& event) override {
    return router.route(event, [](const PointerEvent& at, J::RayInfo& pick) {
      JeCameraLayer* layer = JeCameraLayer::cast(at.layer());
      return layer && layer->pick(at.layerPos(), &pick);
    });
  }

  // Equal visualisees hash alike, and a hash holds while the objects live, moved or not; so the entries are
  // indexed by the hashes they had when marked, by visualisee and by object.
  Entries::iterator find(const Visualisee& visualisee) {
    const auto [first, last] = byVisualisee.equal_range(visualisee.hash());
    for (auto at = first; at != last; ++at) {
      if (standsFor(*at->second, visualisee)) return at->second;
    }
    return entries.end();
  }

  Entry& add(const Utils::Ref<Visualisee>& visualisee) {
    Entry& made = entries.emplace_back();
    made.visualisee = visualisee;
    made.objectWasValid = visualisee->object().valid();
    made.visualiseeHash = visualisee->hash();
    made.objectHash = visualisee->object().hash();
    const auto at = std::prev(entries.end());
    byVisualisee.emplace(made.visualiseeHash, at);
    byObject.emplace(made.objectHash, at);
    return made;
  }

  // Swaps the entry's visualiser for a new one of the type; the old one gets no more events.
  void remake(Entry& entry, VisType type) {
    router.forget(entry.visualiser.get());
    entry.visualiser = visualiserFor(*entry.visualisee, type);
  }

  void drop(Entries::iterator at) {
    router.forget(at->visualiser.get());
    unindex(byVisualisee, at->visualiseeHash, at);
    unindex(byObject, at->objectHash, at);
    entries.erase(at);
  }

  // Every entry that shows the object, and the router's record of it.
  void dropObject(const J::Object& object) {
    std::vector<Entries::iterator> showing;
    const auto [first, last] = byObject.equal_range(object.hash());
    for (auto at = first; at != last; ++at) {
      if (at->second->visualisee->object() == object) showing.push_back(at->second);
    }
    for (const Entries::iterator at : showing) drop(at);
    router.unregisterObject(object, nullptr);
  }

  // Every entry that shows an object of the database.
  void dropDatabase(const J::Database& database) {
    std::vector<Entries::iterator> showing;
    for (auto at = entries.begin(); at != entries.end(); ++at) {
      if (!isStale(*at) && at->visualisee->object().database() == database) showing.push_back(at);
    }
    for (const Entries::iterator at : showing) drop(at);
  }

  int liveCount() const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !isStale(e); }));
  }

  void clear() {
    byVisualisee.clear();
    byObject.clear();
    entries.clear();
    router.clear();
  }

  Entries entries;
  Index byVisualisee;
  Index byObject;
  MarkerRouter router;

 private:
  static void unindex(Index& index, std::size_t hash, Entries::iterator entry) {
    const auto [first, last] = index.equal_range(hash);
    const auto found = std::find_if(first, last, [entry](const auto& indexed) { return indexed.second == entry; });
    if (found != last) index.erase(found);
  }
};

Utils::Ref<Tool> VisManagerImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new VisManagerImpl(info)); }

VisManagerImpl::VisManagerImpl(ToolInfo& info) : info_(info), impl_(std::make_unique<Impl>()) {
  connect(&SceneScalePref::instance(), &SceneScalePref::scaleChanged, this, &VisManager::changedScale);
  connect(clusterVis(), &ClusterVis::showGeomsChanged, this, &VisManagerImpl::onShowGeomsChanged);
}

// The visualisers go first, while the manager they may still call is whole.
VisManagerImpl::~VisManagerImpl() {
  clear();
  impl_->stopListening();
}

ToolInfo* VisManagerImpl::info() { return &info_; }

void VisManagerImpl::initialise(int stage) {
  if (stage != 0) return;
  if (JData* data = getJData()) connect(data, &JData::objectLifetime, this, &VisManagerImpl::onObjectLifetime);
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeClearData, this, &VisManagerImpl::clear);
    connect(files.get(), &FileManager::saveUnplugData, this, &VisManagerImpl::_unplug);
    connect(files.get(), &FileManager::saveReplugData, this, &VisManagerImpl::_replug);
  }
  if (JFileHandler* files = JFileHandler::find()) {
    connect(files, &FileHandler::fileOpStarted, this, &VisManagerImpl::onFileOpStarted);
  }
  impl_->listenTo(getScreen(), *this);
}

void VisManagerImpl::visualise(bool mark, VisType type, const J::Zone& zone, bool tree, bool instances) {
  if (!zone.valid()) return;
  VisManager::visualise(mark, type, zone, tree, instances);
  if (!tree) return;
  const J::List groups = zone.root().children(1);
  for (unsigned int index = 0; index < groups.size(); ++index) {
    const J::Group group = J::Group::cast(groups.at(index));
    if (!shownGroup(group)) continue;
    VisManager::visualise(mark, type, group, false, false, false);
    markGroupContents(mark, type, group, instances, false);
  }
}

void VisManagerImpl::visualise(bool mark, VisType type, const J::Group& group, bool hierarchy, bool instances,
                               bool geometries) {
  if (!shownGroup(group)) return;
  VisManager::visualise(mark, type, group, hierarchy, instances, geometries);
  markGroupContents(mark, type, group, instances, geometries);
  if (!hierarchy) return;
  const J::List below = group.children(1);
  for (unsigned int index = 0; index < below.size(); ++index) {
    const J::Group child = J::Group::cast(below.at(index));
    if (!shownGroup(child)) continue;
    VisManager::visualise(mark, type, child, false, false, false);
    markGroupContents(mark, type, child, instances, geometries);
  }
}

void VisManagerImpl::markGroupContents(bool mark, VisType type, const J::Group& group, bool instances,
                                       bool geometries) {
  if (!instances && !geometries) return;
  const J::List shown = group.instances();
  for (unsigned int index = 0; index < shown.size(); ++index) {
    const J::Instance instance = J::Instance::cast(shown.at(index));
    if (!instance.valid() || !instance.isPersistent()) continue;
    if (instances) VisManager::visualise(mark, type, instance);
    if (geometries && instance.geom().valid()) VisManager::visualise(mark, type, instance.geom(), instance);
  }
}

void VisManagerImpl::onShowGeomsChanged(bool /*on*/) {
  for (Entry& entry : impl_->entries) {
    if (!isStale(entry) && clusteredGeom(*entry.visualisee)) impl_->remake(entry, entry.active ? kActive : 0);
  }
}

void VisManagerImpl::visualise(bool mark, VisType type, Visualisee* visualisee) {
  if (!visualisee) return;
  const Utils::Ref<Visualisee> key(visualisee);
  const bool active = type == kActive;
  const auto found = impl_->find(*key);
  if (mark) {
    if (found == impl_->entries.end()) {
      Entry& made = impl_->add(key);
      (active ? made.active : made.ordinary) = true;
      made.visualiser = visualiserFor(*key, active ? kActive : 0);
      return;
    }
    Entry& entry = *found;
    if (!active) {
      entry.ordinary = true;
    } else if (!entry.active) {
      entry.active = true;
      impl_->remake(entry, kActive);
    }
    return;
  }
  if (found == impl_->entries.end()) return;
  Entry& entry = *found;
  if (active && entry.active) {
    entry.active = false;
    if (entry.ordinary) {
      impl_->remake(entry, 0);
      return;
    }
  } else if (!active && entry.ordinary) {
    entry.ordinary = false;
  } else {
    return;
  }
  if (!entry.ordinary && !entry.active) impl_->drop(found);
}

Utils::Ref<Visualiser> VisManagerImpl::findVisualiser(const Visualisee& visualisee) {
  const auto found = impl_->find(visualisee);
  return found == impl_->entries.end() ? Utils::Ref<Visualiser>() : found->visualiser;
}

void VisManagerImpl::registerObject(const J::Object& object, Visualiser* visualiser) {
  impl_->router.registerObject(object, visualiser);
}

bool VisManagerImpl::unregisterObject(const J::Object& object, Visualiser* visualiser) {
  return impl_->router.unregisterObject(object, visualiser);
}

Utils::Ref<Visualiser> VisManagerImpl::visualiser(const J::Object& object) {
  return Utils::Ref<Visualiser>(impl_->router.visualiser(object));
}

float VisManagerImpl::sceneScale() { return SceneScalePref::instance().scale(); }

MarkerRouter& VisManagerImpl::router() { return impl_->router; }

int VisManagerImpl::entryCount() const { return impl_->liveCount(); }

int VisManagerImpl::marks(const Visualisee& visualisee) const {
  const auto found = impl_->find(visualisee);
  if (found == impl_->entries.end()) return 0;
  return (found->ordinary ? kOrdinaryMark : 0) | (found->active ? kActiveMark : 0);
}

void VisManagerImpl::clear() { impl_->clear(); }

// An object about to go takes its marks with it.
void VisManagerImpl::onObjectLifetime(const J::Object& object, bool created) {
  if (!created && object.valid()) impl_->dropObject(object);
}

// A file about to close takes the marks of its objects with it, while its database is open: nothing the
// visualisers hang below them is there when the database is written at its close.
void VisManagerImpl::onFileOpStarted(FileOperation operation, FileItem* item) {
  auto* file = dynamic_cast<JFileItem*>(item);
  const J::Database database = file ? file->database() : J::Database();
  if (operation == FileClose && database.valid()) impl_->dropDatabase(database);
}

void VisManagerImpl::_unplug() {
  for (Entry& entry : impl_->entries) {
    if (entry.visualiser) entry.visualiser->unplug();
  }
}

void VisManagerImpl::_replug() {
  for (Entry& entry : impl_->entries) {
    if (entry.visualiser) entry.visualiser->replug();
  }
}

}  // namespace JEditor
