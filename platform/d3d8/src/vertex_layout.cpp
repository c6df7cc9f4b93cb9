/*
 * Turns a vertex format code into byte offsets and a vertex size, and a primitive type and count
 * into an index count. The constructor sizes the position first and then appends the other
 * components, so the order of the calls to place is the memory layout.
 */
#include "vertex_layout.h"

namespace D3D8Layer {

namespace {

// The size code of texture set i sits in two bits from bit 16: 0 two floats, 1 three, 2 four, 3 one.
int textureSizeOf(DWORD fvf, UINT set) {
  static const int kFloats[4] = {2, 3, 4, 1};
  return kFloats[(fvf >> (16 + 2 * set)) & 3];
}

}  // namespace

VertexLayout::VertexLayout(DWORD fvf)
    : valid(true), pretransformed(false), blendValues(0), normal(kAbsent), pointSize(kAbsent), diffuse(kAbsent),
      specular(kAbsent), textureSets(0), texture{}, textureSize{}, size(0) {
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW:
      size = 16;
      pretransformed = true;
      break;
    case 0: valid = false; break;
    default:
      blendValues = ((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2;
      size = 12 + 4 * blendValues;
  }
  // Takes the current end of the vertex as the offset, then moves the end: after a 12-byte
  // position, diffuse lands at 12 and the size becomes 16.
  auto place = [this](int& offset, UINT bytes) {
    offset = static_cast<int>(size);
    size += bytes;
  };
  if (fvf & D3DFVF_NORMAL) place(normal, 12);
  if (fvf & D3DFVF_PSIZE) place(pointSize, 4);
  if (fvf & D3DFVF_DIFFUSE) place(diffuse, 4);
  if (fvf & D3DFVF_SPECULAR) place(specular, 4);
  textureSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The arrays hold eight sets, and the count field can say more; zeroing the count keeps the loop
  // inside them.
  if (textureSets > 8) {
    valid = false;
    textureSets = 0;
  }
  for (UINT set = 0; set < textureSets; ++set) {
    textureSize[set] = textureSizeOf(fvf, set);
    place(texture[set], 4 * static_cast<UINT>(textureSize[set]));
  }
}

UINT indexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return 2 * primitiveCount;
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return 3 * primitiveCount;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
  }
  return 0;
}

}  // namespace D3D8Layer
