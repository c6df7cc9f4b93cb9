/*
 * Holds the host's scene as plug-ins see it: a tree of nodes under one root, user-defined
 * properties, map directories and the progress and cancel calls. A node's world transform is
 * multiplied up through its ancestors on each request, and its object is found beneath any
 * modifiers. makeCurrent publishes a scene, which GetCOREInterface and GetFrameRate then read;
 * GetTicksPerFrame sets the ticks that key times are counted in.
 */
#include "maxsdk/scene.h"

#include <string.h>

#include "maxsdk/controllers.h"
#include "maxsdk/host_state.h"
#include "maxsdk/modifiers.h"
#include "maxsdk/prompter.h"
#include "maxsdk/window.h"
#include "node_motion.h"

namespace MaxHost {
namespace {

Scene* currentScene = nullptr;

// Expects well-formed UTF-8. The lead byte gives the length and each following byte adds six bits;
// a sequence cut off by the end of the text stops there. Points from 0x10000 up take two units:
// 0x1F600 less 0x10000 is 0xF600, whose upper and lower ten bits give 0xD83D and 0xDE00.
std::u16string utf16(const std::string& text) {
  std::u16string result;
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length && at + i < text.size(); ++i) point = (point << 6) | (text[at + i] & 0x3F);
    at += length;
    if (point < 0x10000) {
      result += static_cast<char16_t>(point);
    } else {
      result += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return result;
}

}  // namespace

// `value` can point into `text`, and GetPropertyVariant hands out its address, so each entry is
// allocated separately and stays put while the list grows.
struct Scene::Property {
  std::string name;
  std::u16string wideName;
  std::string text;
  PROPVARIANT value;
};

std::unique_ptr<Object> makeDummy() { return std::make_unique<PlainObject>(HELPER_CLASS_ID, DUMMY_CLASS_ID); }

SceneNode::SceneNode(std::string name, SceneNode* parent) : name_(std::move(name)), parent_(parent) {}

// Children go one at a time, so that a deep hierarchy does not exhaust the stack.
SceneNode::~SceneNode() {
  std::vector<std::unique_ptr<SceneNode>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<SceneNode> node = std::move(pending.back());
    pending.pop_back();
    // The node is destroyed at the end of this pass with no children left, so its destructor has
    // nothing to descend into.
    for (std::unique_ptr<SceneNode>& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

INode* SceneNode::GetChildNode(int i) {
  return i >= 0 && i < NumberOfChildren() ? children_[static_cast<size_t>(i)].get() : nullptr;
}

// `controllerSet_` tells a controller that was given from the resting one GetTMController makes on
// demand. With the latter, or a null one, local_ stays in force.
Matrix3 SceneNode::localAt(TimeValue time) {
  return controllerSet_ && controller_ ? controller_->localTransform(time) : local_;
}

Matrix3 SceneNode::GetNodeTM(TimeValue time, Interval* valid) {
  if (valid) *valid = FOREVER;
  Matrix3 world = localAt(time);
  for (SceneNode* above = parent_; above; above = above->parent_) world = world * above->localAt(time);
  return world;
}

// A controller set to null stays null, and no resting one replaces it.
Control* SceneNode::GetTMController() {
  if (!controller_ && !controllerSet_) controller_ = restingMotion(local_);
  return controller_.get();
}

void SceneNode::setTMController(std::unique_ptr<Control> controller) {
  controller_ = std::move(controller);
  controllerSet_ = true;
}

// The subtree is walked with a stack of its own, so that a deep hierarchy does not exhaust the thread's.
Interval SceneNode::GetTimeRange(DWORD flags) {
  Interval range = NEVER;
  std::vector<SceneNode*> pending{this};
  while (!pending.empty()) {
    SceneNode* node = pending.back();
    pending.pop_back();
    // Asking for the controller also creates the resting one for a node that has none yet, so this
    // query can change the nodes it visits.
    if (Control* controller = node->GetTMController()) range = uniteRanges(range, controller->GetTimeRange(flags));
    if (!(flags & TIMERANGE_CHILDNODES)) break;
    for (const std::unique_ptr<SceneNode>& child : node->children_) pending.push_back(child.get());
  }
  return range;
}

Matrix3 SceneNode::GetObjTMAfterWSM(TimeValue time, Interval* valid) { return objectOffset_ * GetNodeTM(time, valid); }

// The modifiers change nothing of the base object that a plug-in reads, so the pipeline's result is the base
// object itself.
const ObjectState& SceneNode::EvalWorldState(TimeValue, BOOL) {
  // A derived object refers to the one below it, so the walk goes down to the first object of
  // another class; a node without an object gives a null state. The next call overwrites the state
  // returned here.
  Object* evaluated = object_.get();
  while (evaluated && evaluated->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
    evaluated = static_cast<IDerivedObject*>(evaluated)->GetObjRef();
  }
  state_ = ObjectState(evaluated);
  return state_;
}

void SceneNode::setObject(std::unique_ptr<Object> object) { object_ = std::move(object); }

SceneNode& SceneNode::addChild(std::string name) {
  children_.push_back(std::make_unique<SceneNode>(std::move(name), this));
  return *children_.back();
}

void SceneNode::moveChildrenTo(SceneNode& node) {
  const Matrix3 into = Inverse(node.GetNodeTM(0));
  for (std::unique_ptr<SceneNode>& child : children_) {
    if (child.get() == &node) continue;
    // The world matrix is taken while the child still hangs on its old parent. A child placed by
    // local_ keeps its world place at time 0: with no rotation or scale, one at x = 5 moved under
    // a node at x = 2 gets the local x = 3.
    child->local_ = child->GetNodeTM(0) * into;
    child->parent_ = &node;
    node.children_.push_back(std::move(child));
  }
  // Moved-out slots are null; `node` itself, if it was a child here, is what remains.
  std::vector<std::unique_ptr<SceneNode>> kept;
  for (std::unique_ptr<SceneNode>& child : children_) {
    if (child) kept.push_back(std::move(child));
  }
  children_ = std::move(kept);
}

Scene::Scene() : root_("Scene Root", nullptr) {}

Scene::~Scene() {
  // Keeps GetCOREInterface from handing out a destroyed scene.
  if (currentScene == this) currentScene = nullptr;
}

void Scene::makeCurrent() { currentScene = this; }

Scene* Scene::current() { return currentScene; }

void Scene::addMapDirectory(std::string directory) { mapDirectories_.push_back(std::move(directory)); }

Scene::Property& Scene::property(const std::string& name) {
  for (std::unique_ptr<Property>& existing : properties_) {
    if (existing->name == name) return *existing;
  }
  properties_.push_back(std::make_unique<Property>());
  properties_.back()->name = name;
  properties_.back()->wideName = utf16(name);
  return *properties_.back();
}

void Scene::setTextProperty(const std::string& name, const std::string& text) {
  Property& entry = property(name);
  entry.text = text;
  entry.value.vt = VT_LPSTR;
  // Set again on each call, because the assignment may have moved the text's storage.
  entry.value.pszVal = entry.text.data();
}

void Scene::setIntProperty(const std::string& name, int value) {
  Property& entry = property(name);
  entry.value.vt = VT_I4;
  entry.value.lVal = value;
}

void Scene::setFloatProperty(const std::string& name, double value) {
  Property& entry = property(name);
  entry.value.vt = VT_R8;
  entry.value.dblVal = value;
}

void Scene::setBoolProperty(const std::string& name, bool value) {
  Property& entry = property(name);
  entry.value.vt = VT_BOOL;
  entry.value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The new node is itself a child of the root and moveChildrenTo leaves it there, so the root ends
// up with it alone.
void Scene::linkTopLevelUnder(const std::string& name) {
  SceneNode& zone = root_.addChild(name);
  zone.setObject(makeDummy());
  root_.moveChildrenTo(zone);
}

HWND Scene::GetMAXHWnd() { return mainWindow(); }

BOOL Scene::ProgressStart(const char* title, BOOL, LPTHREAD_START_ROUTINE worker, void* argument) {
  // A new bar starts without the cancel request of an earlier one.
  clearCancel();
  prompter().progressStart(title ? title : "");
  // Runs to its end on the calling thread; its result is ignored.
  if (worker) worker(argument);
  return TRUE;
}

void Scene::ProgressUpdate(int percent, BOOL, const char*) { prompter().progressUpdate(percent); }

void Scene::ProgressEnd() { prompter().progressEnd(); }

BOOL Scene::GetCancel() {
  // Once polled, the request stays until SetCancel(FALSE) or a new ProgressStart.
  if (prompter().cancelPolled()) requestCancel();
  return cancelRequested() ? TRUE : FALSE;
}

void Scene::SetCancel(BOOL cancel) {
  if (cancel) requestCancel();
  else clearCancel();
}

int Scene::GetMapDirCount(int kind) {
  // The two forms of the map directory calls are counted apart, and a call counts even if its
  // index or kind is refused.
  ++hostCalls().mapDirectoriesWithKind;
  return kind == 0 ? static_cast<int>(mapDirectories_.size()) : 0;
}

const char* Scene::GetMapDir(int i, int kind) {
  ++hostCalls().mapDirectoriesWithKind;
  if (kind != 0 || i < 0 || i >= static_cast<int>(mapDirectories_.size())) return nullptr;
  return mapDirectories_[static_cast<size_t>(i)].c_str();
}

int Scene::GetMapDirCount() {
  ++hostCalls().mapDirectoriesWithoutKind;
  return static_cast<int>(mapDirectories_.size());
}

const char* Scene::GetMapDir(int i) {
  ++hostCalls().mapDirectoriesWithoutKind;
  if (i < 0 || i >= static_cast<int>(mapDirectories_.size())) return nullptr;
  return mapDirectories_[static_cast<size_t>(i)].c_str();
}

int Scene::GetNumProperties(int propertySet) {
  return propertySet == PROPSET_USERDEFINED ? static_cast<int>(properties_.size()) : 0;
}

int Scene::FindProperty(int propertySet, const PROPSPEC* name) {
  if (propertySet != PROPSET_USERDEFINED || !name || name->ulKind != PRSPEC_LPWSTR || !name->lpwstr) return -1;
  const std::u16string wideName(name->lpwstr);
  for (size_t i = 0; i < properties_.size(); ++i) {
    if (properties_[i]->wideName == wideName) return static_cast<int>(i);
  }
  return -1;
}

const PROPVARIANT* Scene::GetPropertyVariant(int propertySet, int index) {
  if (index < 0 || index >= GetNumProperties(propertySet)) return nullptr;
  return &properties_[static_cast<size_t>(index)]->value;
}

void Scene::setFilePath(const std::string& path) {
  filePath_ = path;
  const size_t separator = path.find_last_of("/\\");
  fileName_ = separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace MaxHost

Interface* GetCOREInterface() { return MaxHost::Scene::current(); }

int GetFrameRate() {
  const MaxHost::Scene* scene = MaxHost::Scene::current();
  return scene && scene->frameRate() > 0 ? scene->frameRate() : 30;
}

// A frame has 160 ticks at any rate, so a second is 4800 ticks at 30 frames a second and 4000 at
// 25.
int GetTicksPerFrame() { return 160; }
