// Texture effects: what a shader's maps are. A texture holds a bitmap per level (level L is the image of side
// 2 to the power L; the top level of n levels is n - 1); a frame texture shows one cell of another texture's
// grid of rows and columns at a time; a camera texture shows what a camera sees.
#pragma once

#include "jserver/bitmap.h"
#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/kinds.h"

namespace J {

class Playback;
class Shader;

J_KIND(TextureEffect, Object)

class JSERVER_API Texture : public TextureEffect {
  J_KIND_MEMBERS(Texture, TextureEffect)
  // The most levels a texture has: sides up to 2048.
  static constexpr unsigned int kMostLevels = 12;

  // A new texture of that many levels, none set; invalid for 0 or more than kMostLevels levels, or when it
  // cannot be made.
  static Texture create(const char* name, unsigned int levels, const Database& database = Database());
  // The run time's own texture, in no database: one level and no bitmap.
  static Texture defaultTexture();

  unsigned int levels() const;
  // The bitmap of the level; invalid when the level has none or does not exist.
  Bitmap level(unsigned int level) const;
  // 0, or a failure for a level beyond the texture, an invalid bitmap or a format that differs from the top
  // level's (the level is set all the same then).
  unsigned int setLevel(unsigned int level, const Bitmap& bitmap);
  // The lowest level loaded for drawing; below it levels come from reducing it.
  unsigned int lowestLoadLevel() const;
  unsigned int setLowestLoadLevel(unsigned int level);
  // Animates the texture where the instance draws it with the shader: the playback's tracks 0, 1 and 2 move,
  // turn and scale it. An invalid playback stops the animation there. 0, or a failure for an instance,
  // shader or playback handle that names no such object.
  unsigned int setPlayback(const Instance& instance, const Shader& shader, const Playback& playback);
};

class JSERVER_API FrameTexture : public TextureEffect {
  J_KIND_MEMBERS(FrameTexture, TextureEffect)
  // A new frame texture over the texture's grid; invalid for an invalid texture, rows or columns of 0 or
  // above 65535, or when it cannot be made.
  static FrameTexture create(const char* name, const Texture& texture, unsigned int rows, unsigned int columns,
                             const Database& database = Database());

  Texture texture() const;
  unsigned int rows() const;
  unsigned int columns() const;
  unsigned int setTexture(const Texture& texture);
  // Refused (a failure) for 0 or above 65535.
  unsigned int setRows(unsigned int rows);
  unsigned int setColumns(unsigned int columns);
};

J_KIND(CameraTexture, TextureEffect)

}  // namespace J
