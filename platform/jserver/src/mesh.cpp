/*
 * Builds and reads the geometry of Mesh and Skin handles. A wedge names a vertex in use, and a
 * triangle names three wedges in use and a shader, so entries are added in that order. An iterator
 * lists the indices held when it is made and those added through it, but keeps no pin: each call
 * finds the kernel mesh again through meshOf, and a destroyed mesh then reads as zeros or empty
 * handles.
 */
#include "jserver/mesh.h"

#include "jserver/skin.h"

#include "jkworld/mesh.h"
#include "jkworld/surface.h"
#include "kernel_object.h"
#include "kind_lookup.h"
#include "mesh_access.h"

namespace J {

namespace {

// Indices are 16-bit: a table this long takes no new slot.
constexpr unsigned int kTableSlots = 0x10000;
// At this many surfaces a triangle is still accepted if its shader is already listed, as it then
// needs no new entry.
constexpr unsigned int kMostSurfaces = 256;

// Slots 1 up that are not free (slot 0 of each table is the allocator's null entry).
std::vector<unsigned int> liveSlots(const std::vector<uint8_t>& free, unsigned int count) {
  std::vector<unsigned int> slots;
  for (unsigned int slot = 1; slot < count; ++slot) {
    if (!free[slot]) slots.push_back(slot);
  }
  return slots;
}

bool liveVertex(const JtMesh& mesh, unsigned int vertex) {
  // The first two tests guard the third: slot 0 is the null entry, and a number past the end has
  // no slot to ask about.
  return vertex != 0 && vertex < mesh.vertexCount() && !mesh.isVertexFree(vertex);
}

// A new slot would go past the 16-bit indices: the table is full and none of its slots is free.
bool verticesFull(const JtMesh& mesh) {
  // The slot count includes slot 0, hence the + 1: at 65536 slots with 65535 live the table is
  // full, while with 65534 live one slot is free to be used again.
  return mesh.vertexCount() >= kTableSlots && mesh.liveVertexCount() + 1 >= mesh.vertexCount();
}

bool wedgesFull(const JtMesh& mesh) {
  return mesh.wedgeCount() >= kTableSlots && mesh.liveWedgeCount() + 1 >= mesh.wedgeCount();
}

bool surfaceListed(const JtMesh& mesh, const JtOIDRef<JtSurface>& surface) {
  for (unsigned int i = 0; i < mesh.surfaceCount(); ++i) {
    if (mesh.surface(i) == surface) return true;
  }
  return false;
}

// Room for a marker of six four-cornered faces: its corners, triangles and shader.
bool roomForMarker(const JtMesh& mesh, const JtOIDRef<JtSurface>& surface) {
  // Six faces of four corners need 24 vertices and 24 wedges, and two triangles a face make 12.
  // The highest counts that still fit are 65512 vertices or wedges and 62988 triangles. Free slots
  // are not taken into account, so the test leans towards refusing.
  constexpr unsigned int kCorners = 24, kTriangles = 12, kMostTriangles = 63000;
  return mesh.vertexCount() + kCorners <= kTableSlots && mesh.wedgeCount() + kCorners <= kTableSlots &&
         mesh.triangleCount() + kTriangles <= kMostTriangles &&
         (mesh.surfaceCount() < kMostSurfaces || surfaceListed(mesh, surface));
}

}  // namespace

bool liveWedge(const JtMesh& mesh, unsigned int wedge) {
  return wedge != 0 && wedge < mesh.wedgeCount() && !mesh.isWedgeFree(wedge);
}

JtProtector<JtMesh> meshOf(const ObjectBase& mesh) {
  if (!mesh.impl()) return JtProtector<JtMesh>();
  // The object stays pinned from the kind test to the return, so the object tested is the one the
  // caller gets.
  const JtProtectorBase pin = mesh.impl()->pinned();
  const unsigned int type = pin.valid() ? typeOfLoaded(**pin) : 0;
  if (!isKindOf(type, Skin::classType()) && !isKindOf(type, Mesh::classType())) return JtProtector<JtMesh>();
  return JtProtector<JtMesh>(pin);
}

MeshIterator::MeshIterator(const ObjectBase& mesh) : mesh_(mesh) {}

// listed_ has a flag for each index, and indices_ keeps the order of listing. Listing 5 first
// grows listed_ to 6 flags; listing 5 again changes nothing, so an index the mesh hands out a
// second time is not visited twice.
void MeshIterator::list(unsigned int index) {
  if (index >= listed_.size()) listed_.resize(index + 1, 0);
  if (listed_[index]) return;
  listed_[index] = 1;
  indices_.push_back(index);
}

// Each iterator fills its list in its own constructor, since the base is given the mesh but not
// which table to walk.
VertexIterator::VertexIterator(const Mesh& mesh) : MeshIterator(mesh) { listHeld(); }

VertexIterator::VertexIterator(const Skin& skin) : MeshIterator(skin) { listHeld(); }

void VertexIterator::listHeld() {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  if (!pin.valid()) return;
  for (unsigned int slot : liveSlots(pin->freeVertexSlots(), pin->vertexCount())) list(slot);
}

Maths::Vec3<float> VertexIterator::vertex() const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  return pin.valid() && valid() ? pin->vertex(index()) : Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
}

unsigned int VertexIterator::add(const Maths::Vec3<float>& position) {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  if (!pin.valid() || verticesFull(*pin)) return kRefused;
  const unsigned int index = pin->addVertex(position);
  list(index);
  return index;
}

WedgeIterator::WedgeIterator(const Mesh& mesh) : MeshIterator(mesh) { listHeld(); }

WedgeIterator::WedgeIterator(const Skin& skin) : MeshIterator(skin) { listHeld(); }

void WedgeIterator::listHeld() {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  if (!pin.valid()) return;
  for (unsigned int slot : liveSlots(pin->freeWedgeSlots(), pin->wedgeCount())) list(slot);
}

// A result of 0 cannot be mistaken for a vertex, as slot 0 is the null entry; wedge() of a
// triangle uses 0 in the same way.
unsigned int WedgeIterator::vertex() const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  return pin.valid() && valid() ? pin->wedgeRef(index()).vertex() : 0;
}

Maths::Color4b WedgeIterator::color() const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  return pin.valid() && valid() ? pin->wedgeRef(index()).color() : Maths::Color4b(0u);
}

Maths::Vec3<float> WedgeIterator::normal() const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  return pin.valid() && valid() ? pin->wedgeRef(index()).normal() : Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
}

Maths::Vec2<float> WedgeIterator::texco() const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  return pin.valid() && valid() ? pin->wedgeRef(index()).texco() : Maths::Vec2<float>(0.0f, 0.0f);
}

unsigned int WedgeIterator::add(unsigned int vertex, const Maths::Color4b& color, const Maths::Vec3<float>& normal,
                                const Maths::Vec2<float>& texco) {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  // A wedge on a free vertex slot would take on whatever vertex is put there later, so the vertex
  // has to be in use already.
  if (!pin.valid() || !liveVertex(*pin, vertex) || wedgesFull(*pin)) {
    return kRefused;
  }
  const unsigned int index = pin->addWedge(JtWedge(vertex, color, normal, texco));
  list(index);
  return index;
}

TriangleIterator::TriangleIterator(const Mesh& mesh) : MeshIterator(mesh) { listHeld(); }

TriangleIterator::TriangleIterator(const Skin& skin) : MeshIterator(skin) { listHeld(); }

void TriangleIterator::listHeld() {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  const unsigned int count = pin.valid() ? pin->triangleCount() : 0;
  // Positions start at 0, unlike vertex and wedge slots. They are places in the mesh's triangle
  // list, not triangle numbers, so wedge() and shader() go through triangleList() to reach the
  // triangle.
  for (unsigned int position = 0; position < count; ++position) list(position);
}

unsigned int TriangleIterator::wedge(unsigned int corner) const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  if (!pin.valid() || !valid() || corner > 2) return 0;
  return pin->triangle(pin->triangleList(index())).wedge(corner);
}

Shader TriangleIterator::shader() const {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  if (!pin.valid() || !valid()) return Shader();
  const unsigned int surface = pin->triangle(pin->triangleList(index())).surface();
  // A surface number outside the mesh's table gives an empty Shader and is not used to read the
  // table.
  return surface < pin->surfaceCount() ? handleOf<Shader>(pin->surface(surface)) : Shader();
}

unsigned int TriangleIterator::add(unsigned int wedge0, unsigned int wedge1, unsigned int wedge2,
                                   const Shader& shader) {
  const JtProtector<JtMesh> pin = meshOf(mesh_);
  if (!pin.valid() || !liveWedge(*pin, wedge0) || !liveWedge(*pin, wedge1) || !liveWedge(*pin, wedge2)) {
    return kRefused;
  }
  const JtOIDRef<JtSurface> surface = referenceOf<JtSurface>(shader, Shader::classType());
  // This test has to come first: addSurface is an argument of triangleAdd and so runs before it.
  if (pin->surfaceCount() >= kMostSurfaces && !surfaceListed(*pin, surface)) return kRefused;
  const unsigned int position = pin->triangleAdd(wedge0, wedge1, wedge2, pin->addSurface(surface));
  if (position == JtMesh::kNoTriangle) return kRefused;
  pin->modified(true);
  list(position);
  return position;
}

unsigned int heldCount(const ObjectBase& mesh, Held entries) {
  const JtProtector<JtMesh> pin = meshOf(mesh);
  if (!pin.valid()) return 0;
  // Vertices and wedges are counted without free slots and slot 0, so the count is no bound for
  // indices: with slots 1, 3 and 4 live it is 3, yet 4 is in use.
  switch (entries) {
    case Held::kTriangles:
      return pin->triangleCount();
    case Held::kVertices:
      return pin->liveVertexCount();
    case Held::kWedges:
      return pin->liveWedgeCount();
  }
  return 0;
}

unsigned int Mesh::triangleCount() const { return heldCount(*this, Held::kTriangles); }

unsigned int Mesh::vertexCount() const { return heldCount(*this, Held::kVertices); }

unsigned int Mesh::wedgeCount() const { return heldCount(*this, Held::kWedges); }

unsigned int Mesh::addBox(const Maths::Box3f& box, const Shader& shader) {
  const JtProtector<JtMesh> pin = meshOf(*this);
  const JtOIDRef<JtSurface> surface = referenceOf<JtSurface>(shader, Shader::classType());
  if (!pin.valid() || !roomForMarker(*pin, surface)) return kFailure;
  pin->addBox(box, surface);
  pin->modified(true);
  return 0;
}

unsigned int Mesh::addRod(const Maths::Vec3<float>& from, const Maths::Vec3<float>& to, float radius,
                          const Shader& shader) {
  const JtProtector<JtMesh> pin = meshOf(*this);
  const JtOIDRef<JtSurface> surface = referenceOf<JtSurface>(shader, Shader::classType());
  const Maths::Vec3<float> along = to - from;
  // The squared length is 0 when both ends are the same point, or so close that the square
  // underflows; such a rod has no direction and is refused. A rod has to find the same room as a
  // box.
  if (!pin.valid() || along.x * along.x + along.y * along.y + along.z * along.z == 0.0f ||
      !roomForMarker(*pin, surface)) {
    return kFailure;
  }
  pin->addRod(from, to, radius, surface);
  pin->modified(true);
  return 0;
}

// The handle is empty if recordOfNew refuses the mesh, which it has then destroyed.
Mesh Mesh::create(const char* name, const Database& database) {
  return Mesh(recordOfNew(new JtMesh, name, database));
}

}  // namespace J
