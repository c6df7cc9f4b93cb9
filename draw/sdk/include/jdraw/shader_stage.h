// One stage of a shader: a texture with its stage settings, a plain value of six words. The renderer holds
// its own textures in stages; the stages it hands to a display shader hold the display texture instead. The
// display driver gives the state bits and the three values their meaning (for the drivers: source and
// destination blend factors and the texture addressing mode).
#pragma once

#include <cstdint>

namespace Draw {

class Texture;

struct ShaderStage {
  // A stage state n is bit n of the state mask.
  enum State : unsigned int {};

  // The empty stage.
  ShaderStage() : isDefault(true), states(1), texture(nullptr), first(1), second(0), third(0) {}
  // A stage of a texture.
  explicit ShaderStage(Texture* stageTexture)
      : isDefault(false), states(3), texture(stageTexture), first(1), second(0), third(0) {}
  ShaderStage(State state, Texture* stageTexture, unsigned int firstValue, unsigned int secondValue)
      : isDefault(false), states(1u << state), texture(stageTexture), first(firstValue), second(secondValue),
        third(0) {}
  ShaderStage(const ShaderStage&) = default;
  // Copies field by field: the texture is a pointer, so the record's size is the platform's.
  ShaderStage& operator=(const ShaderStage&) = default;

  bool isDefault;
  uint32_t states;
  // jdraw's Draw::Texture on the renderer's side; the Draw::DisplayTexture of it on the driver's side.
  void* texture;
  uint32_t first;
  uint32_t second;
  uint32_t third;
};

}  // namespace Draw
