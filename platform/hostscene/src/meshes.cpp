// Meshes: the assimp meshes of one node are one mesh, shared by every node that lists the same ones; a mesh's
// bones become a skin whose slots name nodes.
#include <cmath>
#include <map>
#include <string>

#include "conversion.h"

namespace HostScene {

namespace {

Matrix toMatrix(const aiMatrix4x4& matrix) {
  Matrix converted;
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column) converted.m[row][column] = matrix[row][column];
  }
  return converted;
}

// A vertex's weights scaled to add up to 1, as a skin's must; files do not always keep them so.
void normalise(std::vector<Weight>& weights) {
  // Summed in double; the negated test below also turns away a NaN sum. Weights of 0.5 and 0.25
  // become 0.667 and 0.333, while a vertex whose weights add up to zero keeps them as they are.
  double sum = 0.0;
  for (const Weight& weight : weights) sum += weight.weight;
  if (!(sum > 0.0) || !std::isfinite(sum)) return;
  for (Weight& weight : weights) weight.weight = static_cast<float>(weight.weight / sum);
}

// Joins the listed assimp meshes into one mesh and, when bones were found, one skin, both appended
// to the scene. An object is good for one join() call, since that moves mesh_ and skin_ out.
class MeshJoiner {
 public:
  MeshJoiner(Conversion& conversion, const std::vector<unsigned int>& parts) : conversion_(conversion), parts_(parts) {}

  void join() {
    const aiScene& source = conversion_.source;
    mesh_.name = joinedName();
    for (unsigned int part : parts_) {
      const aiMesh& piece = *source.mMeshes[part];
      // Settled over all pieces before the first is added: a piece lacking an attribute that
      // another has must fill its places, or the arrays would fall out of step with the positions.
      withNormals_ = withNormals_ || piece.HasNormals();
      withUvs_ = withUvs_ || piece.HasTextureCoords(0);
      withColours_ = withColours_ || piece.HasVertexColors(0);
    }
    for (unsigned int part : parts_) addPiece(*source.mMeshes[part]);
    if (!skin_.bones.empty()) {
      // The weights wait until now because the vertex count is known only after the last piece.
      // Vertices without a weight get an empty list.
      skin_.weights.resize(mesh_.positions.size());
      for (auto& [vertex, weight] : pendingWeights_) skin_.weights[vertex].push_back(weight);
      for (std::vector<Weight>& weights : skin_.weights) normalise(weights);
      conversion_.scene.skins.push_back(std::move(skin_));
      mesh_.skin = static_cast<int>(conversion_.scene.skins.size()) - 1;
    }
    conversion_.scene.meshes.push_back(std::move(mesh_));
  }

 private:
  // The name of the file's mesh whose pieces these are: the pieces of one mesh of several primitives are named
  // after it and their number ("Wheel-0", "Wheel-1"); any other mesh is named as its first piece.
  std::string joinedName() const {
    const aiScene& source = conversion_.source;
    const std::string first = source.mMeshes[parts_.front()]->mName.C_Str();
    const size_t dash = first.rfind('-');
    // A lone piece keeps its name even if it ends in "-0", and a set with a gap in its numbering
    // keeps its first name: "Wheel-0" with "Wheel-2" stays "Wheel-0".
    if (parts_.size() < 2 || dash == std::string::npos || first.compare(dash, std::string::npos, "-0") != 0) {
      return first;
    }
    const std::string base = first.substr(0, dash);
    for (size_t k = 0; k < parts_.size(); ++k) {
      if (source.mMeshes[parts_[k]]->mName.C_Str() != base + "-" + std::to_string(k)) return first;
    }
    return base;
  }

  void addPiece(const aiMesh& piece) {
    const FrameChange& frame = conversion_.frame;
    // Indices in a piece count from its own first vertex. If 24 vertices are already joined, base
    // is 24 and the piece's corner 3 becomes 27; bone weights are shifted alike.
    auto base = static_cast<std::uint32_t>(mesh_.positions.size());
    for (unsigned int v = 0; v < piece.mNumVertices; ++v) {
      mesh_.positions.push_back(frame.point(piece.mVertices[v]));
      if (withNormals_) mesh_.normals.push_back(piece.HasNormals() ? frame.normal(piece.mNormals[v]) : Vec3{0, 0, 0});
      if (withUvs_) {
        const aiVector3D* uvs = piece.mTextureCoords[0];
        mesh_.uvs.push_back(uvs ? Vec2{uvs[v].x, uvs[v].y} : Vec2{0, 0});
      }
      if (withColours_) {
        const aiColor4D* colours = piece.mColors[0];
        mesh_.colours.push_back(colours ? Color{colours[v].r, colours[v].g, colours[v].b, colours[v].a} : Color{});
      }
    }
    for (unsigned int f = 0; f < piece.mNumFaces; ++f) {
      const aiFace& face = piece.mFaces[f];
      Face polygon;
      polygon.material = static_cast<int>(piece.mMaterialIndex);
      for (unsigned int c = 0; c < face.mNumIndices; ++c) polygon.corners.push_back(base + face.mIndices[c]);
      mesh_.faces.push_back(std::move(polygon));
    }
    for (unsigned int b = 0; b < piece.mNumBones; ++b) addBone(*piece.mBones[b], base);
  }

  void addBone(const aiBone& bone, std::uint32_t base) {
    // Looks among the scene's converted nodes, so convertNodes has to run before the meshes are
    // converted.
    int node = findNode(conversion_.scene, bone.mName.C_Str());
    if (node < 0) {
      conversion_.scene.warnings.push_back("Mesh '" + mesh_.name + "': bone '" + bone.mName.C_Str() +
                                           "' names no node: its weights are not read");
      return;
    }
    // Pieces that share a bone share its slot: emplace keeps the slot already there, and the
    // matrix stored is the one from the first piece that names the node.
    auto [slot, added] = slotOfNode_.emplace(node, static_cast<int>(skin_.bones.size()));
    if (added) {
      skin_.bones.push_back(node);
      skin_.meshToBone.push_back(toMatrix(conversion_.frame.transformMatrix(bone.mOffsetMatrix)));
    }
    for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight& weight = bone.mWeights[w];
      pendingWeights_.emplace_back(base + weight.mVertexId, Weight{slot->second, weight.mWeight});
    }
  }

  Conversion& conversion_;
  // Refers to the key in convertMeshes' map, which stays put while other entries are added.
  const std::vector<unsigned int>& parts_;
  Mesh mesh_;
  Skin skin_;
  std::map<int, int> slotOfNode_;
  std::vector<std::pair<std::uint32_t, Weight>> pendingWeights_;
  bool withNormals_ = false, withUvs_ = false, withColours_ = false;
};

}  // namespace

void convertMeshes(Conversion& conversion) {
  // Keyed by the node's list in its order, so {1, 2} and {2, 1} give separate meshes.
  std::map<std::vector<unsigned int>, int> meshOfParts;
  for (size_t i = 0; i < conversion.sources.size(); ++i) {
    const aiNode& node = *conversion.sources[i].node;
    if (node.mNumMeshes == 0) continue;
    std::vector<unsigned int> parts(node.mMeshes, node.mMeshes + node.mNumMeshes);
    // The index is taken before the join, which appends exactly one mesh and so lands there.
    auto [known, added] = meshOfParts.emplace(parts, static_cast<int>(conversion.scene.meshes.size()));
    if (added) MeshJoiner(conversion, known->first).join();
    // sources and scene.nodes run in parallel, with an entry in each per node, so i serves for
    // both.
    conversion.scene.nodes[i].mesh = known->second;
  }
}

}  // namespace HostScene
