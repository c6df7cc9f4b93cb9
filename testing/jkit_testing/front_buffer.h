// For the tests that draw through our Direct3D 8 layer: the last presented frame of a device, read back.
#pragma once

#include <vector>

#include "d3d8/d3d8.h"

namespace JkitTesting {

// Rows from the top, B G R A bytes a pixel; empty when the device cannot give a frame of that size.
inline std::vector<unsigned char> readFrontBuffer(IDirect3DDevice8* device, unsigned int width, unsigned int height) {
  IDirect3DSurface8* surface = nullptr;
  if (!device || device->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &surface) != S_OK) return {};
  std::vector<unsigned char> frame;
  D3DLOCKED_RECT locked{};
  if (device->GetFrontBuffer(surface) == S_OK && surface->LockRect(&locked, nullptr, 0) == S_OK) {
    const auto* bytes = static_cast<const unsigned char*>(locked.pBits);
    for (unsigned int y = 0; y < height; ++y) {
      const unsigned char* row = bytes + y * static_cast<unsigned int>(locked.Pitch);
      frame.insert(frame.end(), row, row + width * 4);
    }
    surface->UnlockRect();
  }
  surface->Release();
  return frame;
}

}  // namespace JkitTesting
