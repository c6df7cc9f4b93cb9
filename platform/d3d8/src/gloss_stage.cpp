/*
 * Adds each vertex's specular colour inside one extra fixed-function texture unit. The constructor
 * builds a small colour cube once; begin turns the colours into texture coordinates and sets up
 * the unit's combiner, the caller then draws, and end switches the unit's texture and coordinate
 * array off. GL reads the coordinates out of this object's own vector at the draw, so the object
 * must live, and begin must not run again, until that draw is issued.
 */
#include "gloss_stage.h"

#include <epoxy/gl.h>

namespace D3D8Layer {

namespace {

// Texel centres lie at 1/4 and 3/4: a channel c maps there linearly.
float coordinateOf(BYTE channel) { return 0.25f + 0.5f * (static_cast<float>(channel) / 255.0f); }

}  // namespace

GlossStage::GlossStage() : texture_(0) {
  GLubyte texels[2][2][2][4];
  for (int b = 0; b < 2; ++b) {
    for (int g = 0; g < 2; ++g) {
      for (int r = 0; r < 2; ++r) {
        // The innermost index is red because GL takes S as the fastest-moving axis: texel (1, 0,
        // 0) is pure red.
        GLubyte* texel = texels[b][g][r];
        texel[0] = static_cast<GLubyte>(r * 255);
        texel[1] = static_cast<GLubyte>(g * 255);
        texel[2] = static_cast<GLubyte>(b * 255);
        texel[3] = 255;
      }
    }
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_3D, &previous);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_3D, texture_);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // The default minifying filter needs mipmaps; with only level 0 given, the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_3D, static_cast<GLuint>(previous));
}

GlossStage::~GlossStage() { glDeleteTextures(1, &texture_); }

void GlossStage::begin(UINT unit, const BYTE* colors, UINT stride, UINT first, UINT count) {
  // Sized from vertex 0, so that a vertex keeps its stream index in the array; those before
  // `first` stay zero.
  coordinates_.assign(3 * (static_cast<std::size_t>(first) + count), 0.0f);
  for (UINT i = first; i < first + count; ++i) {
    const BYTE* color = colors + static_cast<std::size_t>(i) * stride;
    float* out = &coordinates_[3 * static_cast<std::size_t>(i)];
    // Byte 2 is red and goes to S. A red of 51 gives 0.35, which lies 0.2 of the way between the
    // two texel centres and so samples as 0.2, or 51/255.
    out[0] = coordinateOf(color[2]);
    out[1] = coordinateOf(color[1]);
    out[2] = coordinateOf(color[0]);
  }
  // The colour sum would add the specular colour a second time.
  glDisable(GL_COLOR_SUM);
  glActiveTexture(GL_TEXTURE0 + unit);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_3D);
  glBindTexture(GL_TEXTURE_3D, texture_);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  // Alpha passes through from the unit before, so the specular colour changes only red, green and
  // blue.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
  glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  GLint buffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  // While a buffer is bound, GL takes the pointer below for an offset into it, so none may be
  // bound here.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glClientActiveTexture(GL_TEXTURE0 + unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(3, GL_FLOAT, 0, coordinates_.data());
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
  glClientActiveTexture(GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE0);
}

void GlossStage::end(UINT unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glDisable(GL_TEXTURE_3D);
  glClientActiveTexture(GL_TEXTURE0 + unit);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace D3D8Layer
