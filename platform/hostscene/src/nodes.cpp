// The node tree: assimp's synthetic root is no node, an FBX pivot's helper chain folds into its node, and the
// node's property text and connector come from its metadata.
#include <utility>

#include "conversion.h"

namespace HostScene {

namespace {

// Stands between the node's name and the part in a helper's name: "Arm_$AssimpFbx$_PreRotation"
// has the base "Arm" and the part "PreRotation".
constexpr char kHelperMark[] = "_$AssimpFbx$_";

// The helpers' transforms in order, those of the geometric parts or the others.
aiMatrix4x4 productOf(const std::vector<const aiNode*>& nodes, bool geometric) {
  // Starts as the identity, which is also the result when no helper matches, so addNode can
  // multiply by it without a check.
  aiMatrix4x4 product;
  for (const aiNode* node : nodes) {
    if (isGeometricPart(node->mName.C_Str()) == geometric) product = product * node->mTransformation;
  }
  return product;
}

// The helpers above a node (from `first` down to the node they place) and those of its geometric inverse below.
NodeSource gather(const aiNode* first, FileFormat format) {
  // Until a complete chain is proven, source describes the first node alone. The early returns
  // below therefore keep a helper as an ordinary node when its chain branches, stops short or
  // leads to a node of another name.
  NodeSource source;
  source.node = first;
  std::string base;
  if (format != FileFormat::Fbx) return source;
  if (isFbxHelper(first->mName.C_Str(), &base)) {
    std::vector<const aiNode*> above;
    const aiNode* at = first;
    std::string atBase;
    while (isFbxHelper(at->mName.C_Str(), &atBase) && atBase == base) {
      if (at->mNumChildren != 1) return source;
      above.push_back(at);
      at = at->mChildren[0];
    }
    if (base != at->mName.C_Str()) return source;
    source.above = std::move(above);
    source.node = at;
  }
  // The inverse helpers sit in a single-child chain under the node. addNode does not multiply them
  // in, because it leaves the geometric parts out of the transform the children inherit; they are
  // gathered so that convertNodes can find the real children under the last one.
  const aiNode* tail = source.node;
  std::string part;
  while (tail->mNumChildren == 1 && isFbxHelper(tail->mChildren[0]->mName.C_Str(), &base, &part) &&
         base == source.node->mName.C_Str() && part.find("Inverse") != std::string::npos) {
    tail = tail->mChildren[0];
    source.below.push_back(tail);
  }
  return source;
}

// The stored type tag decides how mData is cast. On false the property's value has not been set,
// and the caller warns instead of keeping it.
bool readMember(const aiMetadataEntry& entry, Property& property) {
  switch (entry.mType) {
    case AI_BOOL:
      property.type = Property::Type::Boolean, property.boolean = *static_cast<bool*>(entry.mData);
      return true;
    case AI_INT32:
      property.type = Property::Type::Integer, property.integer = *static_cast<int32_t*>(entry.mData);
      return true;
    case AI_UINT64:
      property.type = Property::Type::Integer;
      property.integer = static_cast<int64_t>(*static_cast<uint64_t*>(entry.mData));
      return true;
    case AI_FLOAT:
      property.type = Property::Type::Real, property.real = *static_cast<float*>(entry.mData);
      return true;
    case AI_DOUBLE:
      property.type = Property::Type::Real, property.real = *static_cast<double*>(entry.mData);
      return true;
    case AI_AISTRING:
      property.type = Property::Type::Text;
      property.text = static_cast<aiString*>(entry.mData)->C_Str();
      return true;
    default:
      return false;
  }
}

void readConnector(const aiMetadataEntry& entry, Node& node, std::vector<std::string>& warnings) {
  if (entry.mType != AI_AIMETADATA) {
    warnings.push_back("Node '" + node.name + "': its connector is not an object: not read");
    return;
  }
  // Set before the members are read, so an empty connector object still counts as one.
  node.hasConnector = true;
  const aiMetadata& members = *static_cast<aiMetadata*>(entry.mData);
  for (unsigned int i = 0; i < members.mNumProperties; ++i) {
    Property property;
    property.name = members.mKeys[i].C_Str();
    if (readMember(members.mValues[i], property)) {
      node.connector.push_back(property);
    } else {
      warnings.push_back("Node '" + node.name + "': connector member '" + property.name +
                         "' is neither text, a number nor a truth value: not read");
    }
  }
}

// A glTF node's extras: "UserProperties" text and a "Connector" object; what assimp adds itself is passed over.
void readGltfExtras(const aiMetadata& metadata, Node& node, std::vector<std::string>& warnings) {
  for (unsigned int i = 0; i < metadata.mNumProperties; ++i) {
    std::string key = metadata.mKeys[i].C_Str();
    const aiMetadataEntry& entry = metadata.mValues[i];
    if (key == "UserProperties" && entry.mType == AI_AISTRING) {
      node.propertyText = static_cast<aiString*>(entry.mData)->C_Str();
    } else if (key == "Connector") {
      readConnector(entry, node, warnings);
    } else if (key != "extensions" && key != "PBR_LightRange") {
      warnings.push_back("Node '" + node.name + "': extras member '" + key + "' is not read");
    }
  }
}

// Formats other than glTF and FBX give no properties. For FBX one key is looked up and the rest
// passed over without a warning, unlike a glTF node's extras.
void readProperties(const aiNode& source, FileFormat format, Node& node, std::vector<std::string>& warnings) {
  if (!source.mMetaData) return;
  if (format == FileFormat::Gltf) {
    readGltfExtras(*source.mMetaData, node, warnings);
  } else if (format == FileFormat::Fbx) {
    aiString text;
    if (source.mMetaData->Get("UserProperties", text)) node.propertyText = text.C_Str();
  }
}

// A root that carries meshes is a real node. For glTF, a scene with exactly one top-level node has
// that node as the root, so a count of 3, 0 or -1 gives true; the root's name decides only when
// the JSON could not be read.
bool rootIsSynthetic(const Conversion& conversion) {
  const aiNode& root = *conversion.source.mRootNode;
  if (root.mNumMeshes > 0) return false;
  if (conversion.format != FileFormat::Gltf) return true;
  if (conversion.gltf.read) return conversion.gltf.sceneNodeCount != 1;
  return std::string(root.mName.C_Str()) == "ROOT";
}

// Appends to scene.nodes, sources and fileOffsets together, so that one index fits all three. The
// parent must already be there, since its child list is written to.
void addNode(Conversion& conversion, const NodeSource& source, int parent) {
  Scene& scene = conversion.scene;
  int index = static_cast<int>(scene.nodes.size());
  // The geometric parts place only the node's own object, never its children.
  aiMatrix4x4 local = productOf(source.above, false) * source.node->mTransformation;
  // local places the node and its children, object the node's own object with the geometric parts
  // in between; offset is what is left, the inverse of local times object. With a node moved by 5
  // and a geometric move of 2 along the same axis, object is at 7 and offset is 2. Without
  // geometric parts, offset is the identity up to rounding.
  aiMatrix4x4 object = productOf(source.above, false) * productOf(source.above, true) * source.node->mTransformation;
  aiMatrix4x4 offset = local;
  offset.Inverse();
  offset = offset * object;
  Node node;
  node.name = source.node->mName.C_Str();
  node.parent = parent;
  node.local = conversion.frame.transform(local);
  node.objectOffset = conversion.frame.transform(offset);
  readProperties(*source.node, conversion.format, node, scene.warnings);
  scene.nodes.push_back(std::move(node));
  conversion.sources.push_back(source);
  conversion.fileOffsets.push_back(offset);
  if (parent < 0) {
    scene.topLevel.push_back(index);
  } else {
    scene.nodes[parent].children.push_back(index);
  }
}

}  // namespace

bool isGeometricPart(const std::string& name) {
  std::string part;
  return isFbxHelper(name, nullptr, &part) && part.rfind("Geometric", 0) == 0 &&
         part.find("Inverse") == std::string::npos;
}

// Either output may be null, and neither is written when the answer is false. The size of the mark
// counts its terminating zero, hence the - 1.
bool isFbxHelper(const std::string& name, std::string* base, std::string* part) {
  size_t mark = name.find(kHelperMark);
  if (mark == std::string::npos) return false;
  if (base) *base = name.substr(0, mark);
  if (part) *part = name.substr(mark + sizeof(kHelperMark) - 1);
  return true;
}

void convertNodes(Conversion& conversion) {
  const aiNode* root = conversion.source.mRootNode;
  bool synthetic = rootIsSynthetic(conversion);
  aiMatrix4x4 fileToModel;
  if (conversion.format == FileFormat::Fbx) {
    fileToModel = fbxFileToModel(conversion.source.mMetaData, conversion.scene.warnings);
  }
  // Leaving the root out would lose its rotation and scale, so these go into the frame: the root's
  // transform is applied to a point first, then the file's axes and unit. The frame must be
  // complete before the first addNode, which converts with it.
  if (synthetic) fileToModel = fileToModel * root->mTransformation;
  conversion.frame = FrameChange(fileToModel);

  // Depth first, children in file order, without recursion: a file may nest deeply.
  std::vector<std::pair<const aiNode*, int>> pending;
  if (synthetic) {
    // Pushed last to first because the stack hands back the last entry first. The form of the loop
    // also copes with zero children, as i is unsigned.
    for (unsigned int i = root->mNumChildren; i-- > 0;) pending.emplace_back(root->mChildren[i], -1);
  } else {
    pending.emplace_back(root, -1);
  }
  while (!pending.empty()) {
    auto [first, parent] = pending.back();
    pending.pop_back();
    NodeSource source = gather(first, conversion.format);
    int index = static_cast<int>(conversion.scene.nodes.size());
    addNode(conversion, source, parent);
    // The children to visit hang below the inverse helpers when there are any, yet their parent is
    // the index the node itself was just given.
    const aiNode* tail = source.below.empty() ? source.node : source.below.back();
    for (unsigned int i = tail->mNumChildren; i-- > 0;) pending.emplace_back(tail->mChildren[i], index);
  }
}

}  // namespace HostScene
