// The meshes that every group tripod shows and the shaders that highlight and dim its parts: a move set and a
// rotate set of seven parts each, in unit size, made in the run time's transient database when first asked
// for and made again, once, each time the group preferences' tripod changes, every tripod in use then
// taking the new ones.
#pragma once

#include <array>

#include "jmaths/color.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"

namespace JEditor {

class TripodMeshes {
 public:
  static constexpr int kParts = 7;
  // The centre cube, which is no handle; the number also stands for "no part".
  static constexpr int kCentre = 6;

  // A tripod in use: it lets go of the meshes before they are destroyed and takes up the new ones after.
  class User {
   public:
    virtual void meshesGoing() = 0;
    virtual void meshesMade() = 0;

   protected:
    virtual ~User() = default;
  };

  using Meshes = std::array<J::Mesh, kParts>;
  using Shaders = std::array<J::Shader, kParts>;

  // The set, made when missing.
  static const TripodMeshes& shared();
  static void addUser(User* user);
  static void removeUser(User* user);
  // How many times a set was made in this run.
  static int generation();

  // The part's shader while highlighted or dimmed; a ring takes its axis's (part - 3).
  const J::Shader& highlight(int part, bool rotating) const { return highlight_[shaderIndex(part, rotating)]; }
  const J::Shader& dim(int part, bool rotating) const { return dim_[shaderIndex(part, rotating)]; }
  const J::Mesh& mesh(int part, bool rotating) const { return rotating ? rotate_[part] : move_[part]; }

 private:
  static int shaderIndex(int part, bool rotating) { return rotating && part >= 3 && part <= 5 ? part - 3 : part; }
  // Reads the sizes from the group preferences and builds both sets.
  void make();
  void destroy();
  static void remake();

  Meshes move_;
  Meshes rotate_;
  Shaders highlight_;
  Shaders dim_;
};

}  // namespace JEditor
