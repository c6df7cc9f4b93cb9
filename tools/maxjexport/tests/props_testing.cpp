/*
 * Turns a flat list of nodes into a small glTF file, opens a scene file as the host's current
 * scene, and captures what the process-wide log prints. A test writes the file first, then builds
 * a HostScene from the same path and looks nodes up by name. A Messages object puts one shared
 * recorder into four log classes and restores the former loggers when it ends, so overlapping ones
 * must end in reverse order.
 */
#include "props_testing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "hostscene/read.h"
#include "jsys/print.h"
#include "maxsdk/scene_presentation.h"

namespace PropsTesting {
namespace {

// The position here is also the index into previous_, so saving and restoring must use the same
// order.
const Utils::MessageClass kClasses[] = {Utils::MessageClass::Error, Utils::MessageClass::Warning,
                                        Utils::MessageClass::Info, Utils::MessageClass::Debug};

std::string jsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

INode* findNode(INode* node, const std::string& name) {
  if (name == node->GetName()) return node;
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    if (INode* found = findNode(node->GetChildNode(i), name)) return found;
  }
  return nullptr;
}

}  // namespace

void writeGltf(const std::string& path, const std::vector<SceneNodeText>& nodes) {
  std::string top, list;
  for (size_t i = 0; i < nodes.size(); ++i) {
    std::string children;
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      // Only later entries are searched, so a parent must stand before its children in the list.
      if (nodes[j].parent == static_cast<int>(i)) children += (children.empty() ? "" : ",") + std::to_string(j);
    }
    if (nodes[i].parent < 0) top += (top.empty() ? "" : ",") + std::to_string(i);
    list += i ? "," : "";
    list += "{\"name\":" + jsonString(nodes[i].name);
    if (!children.empty()) list += ",\"children\":[" + children + "]";
    if (!nodes[i].properties.empty()) list += ",\"extras\":{\"UserProperties\":" + jsonString(nodes[i].properties) + "}";
    list += "}";
  }
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":["
                                        << top << "]}],\"nodes\":[" << list << "]}";
}

HostScene::HostScene(const std::string& path) {
  ::HostScene::Reading reading = ::HostScene::read(path);
  EXPECT_TRUE(reading.scene) << reading.error;
  model_ = std::move(reading.scene);
  // A failed EXPECT does not stop the constructor, so an empty scene keeps the dereference below
  // valid.
  if (!model_) model_ = std::make_unique<::HostScene::Scene>();
  scene_ = MaxHost::presentScene(*model_, MaxHost::PresentationOptions());
  scene_->makeCurrent();
}

INode* HostScene::node(const std::string& name) {
  INode* found = findNode(scene_->GetRootNode(), name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class Messages::Recorder : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[4096];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

Messages::Messages() : recorder_(new Recorder) {
  for (int i = 0; i < 4; ++i) {
    previous_[i] = Utils::Log::theLog()->logger(kClasses[i]);
    Utils::Log::theLog()->setLogger(kClasses[i], recorder_);
  }
}

Messages::~Messages() {
  for (int i = 0; i < 4; ++i) Utils::Log::theLog()->setLogger(kClasses[i], previous_[i]);
}

const std::vector<std::string>& Messages::lines() const { return recorder_->lines; }

void Messages::clear() { recorder_->lines.clear(); }

}  // namespace PropsTesting
