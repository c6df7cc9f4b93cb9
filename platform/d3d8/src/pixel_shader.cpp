/*
 * Turns a version 1.0 pixel shader's token stream into GLSL programs. decode checks the stream and
 * stores its constants and instructions, rejecting whatever the translation does not cover. use
 * then picks the program for the current way of sampling; on first need, compile builds it from
 * the text that source writes. Because decoding has already settled register numbers, write masks
 * and pairing, source generates text without checking them again. Programs stay cached until the
 * shader is destroyed.
 */
#include "pixel_shader.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace D3D8Layer {

namespace {

// Streams longer than this are not taken for programs of the version.
constexpr std::size_t kMaxTokens = 4096;

DWORD typeOf(DWORD parameter) { return (parameter & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT; }

bool isParameter(DWORD parameter) {
  // Bits 11 to 15 (relative addressing and the reserved ones) are never set in this version.
  return (parameter & D3DSP_TOKEN) && (parameter & 0xF800u) == 0;
}

// Any type that is not temporary, input or constant is named as a texture register, so callers
// pass only types that decoding accepted.
std::string registerName(DWORD type, DWORD number) {
  const char* prefix = type == D3DSPR_TEMP ? "r" : type == D3DSPR_INPUT ? "v" : type == D3DSPR_CONST ? "c" : "t";
  return prefix + std::to_string(number);
}

std::string number(float value) {
  char text[32];
  // Nine significant digits bring back the exact float. A whole value prints as an integer such as
  // 1, which the vec4 constructor converts.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

}  // namespace

PixelShader::~PixelShader() {
  // Needs a current context. Sampling ways that failed to compile are stored as 0, which
  // glDeleteProgram ignores.
  for (const auto& [sampling, program] : programs_) glDeleteProgram(program);
}

std::unique_ptr<PixelShader> PixelShader::decode(const DWORD* tokens) {
  // The version token must match exactly, so any other shader version gives null.
  if (!tokens || tokens[0] != D3DPS_VERSION_1_0) return nullptr;
  std::unique_ptr<PixelShader> shader(new PixelShader);
  const DWORD* token = tokens + 1;
  const DWORD* end = tokens + kMaxTokens;
  while (token < end) {
    const DWORD head = *token;
    if (head == D3DPS_END) return shader;
    if ((head & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT) {
      // Skips the comment's own token plus the length it states: a length of 3 moves on by 4
      // tokens.
      token += 1 + ((head & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT);
      continue;
    }
    if (!shader->decodeInstruction(token, end)) return nullptr;
  }
  // No end token turned up within the limit, so the stream is refused.
  return nullptr;
}

// Reads one instruction and moves `token` past it. On false the shader may be partly filled, so
// the caller drops it.
bool PixelShader::decodeInstruction(const DWORD*& token, const DWORD* end) {
  const DWORD head = *token++;
  // Any bit besides the opcode and the co-issue flag is refused.
  if (head & ~(D3DSI_OPCODE_MASK | D3DSI_COISSUE)) return false;
  Instruction instruction{head & D3DSI_OPCODE_MASK, (head & D3DSI_COISSUE) != 0, {}, 0, {}};
  const unsigned int sources = instruction.opcode == D3DSIO_MOV                                      ? 1
                               : instruction.opcode == D3DSIO_ADD || instruction.opcode == D3DSIO_MUL ? 2
                                                                                                      : 0;
  const bool arithmetic = sources != 0;
  if (!arithmetic && instruction.opcode != D3DSIO_TEX && instruction.opcode != D3DSIO_DEF) return false;
  // Makes sure that the destination and all operands lie before the limit, so the reads below need
  // no checks of their own. A definition needs 5 tokens, an addition 3, a sample 1.
  if (end - token < 1 + (instruction.opcode == D3DSIO_DEF ? 4 : static_cast<std::ptrdiff_t>(sources))) return false;
  const DWORD destination = *token++;
  // Result modifiers and shifts are not translated, so a shader using them is refused instead of
  // drawn wrongly.
  if (!isParameter(destination) || (destination & (D3DSP_DSTMOD_MASK | D3DSP_DSTSHIFT_MASK))) return false;
  instruction.destination = {typeOf(destination), destination & D3DSP_REGNUM_MASK};
  instruction.writeMask = destination & D3DSP_WRITEMASK_MASK;
  const Register& to = instruction.destination;
  if (instruction.opcode == D3DSIO_DEF) {
    if (to.type != D3DSPR_CONST || to.number >= kConstants || instruction.writeMask != D3DSP_WRITEMASK_ALL ||
        instruction.coIssued) {
      return false;
    }
    for (float& component : constants_[to.number]) {
      std::memcpy(&component, token++, sizeof component);
      // Infinity and NaN print as words that GLSL cannot read as numbers.
      if (!std::isfinite(component)) return false;
    }
    // Definitions go into the constants and not the instruction list, so they do not count as
    // arithmetic when a later sample checks its place.
    return true;
  }
  if (instruction.opcode == D3DSIO_TEX) {
    // Samples come first, each stage once.
    const bool afterArithmetic = !instructions_.empty() && instructions_.back().opcode != D3DSIO_TEX;
    if (to.type != D3DSPR_TEXTURE || to.number >= kTextures || instruction.writeMask != D3DSP_WRITEMASK_ALL ||
        instruction.coIssued || afterArithmetic || (sampledStages_ & (1u << to.number))) {
      return false;
    }
    sampledStages_ |= 1u << to.number;
    instructions_.push_back(instruction);
    return true;
  }
  const DWORD mask = instruction.writeMask;
  // Arithmetic writes temporaries only, and only as a whole, as colour or as alpha; these are the
  // three cases that source can write out.
  if (to.type != D3DSPR_TEMP || to.number >= kTemporaries ||
      (mask != D3DSP_WRITEMASK_ALL && mask != D3DSP_WRITEMASK_COLOR && mask != D3DSP_WRITEMASK_3)) {
    return false;
  }
  if (instruction.coIssued) {
    // The pair writes colour on one side and alpha on the other.
    if (instructions_.empty() || instructions_.back().coIssued || instructions_.back().opcode == D3DSIO_TEX) {
      return false;
    }
    // The two masks must cover all four components without overlap. Colour with alpha passes in
    // either order; a full write can never be half of a pair.
    const DWORD pairMask = instructions_.back().writeMask | mask;
    if (pairMask != D3DSP_WRITEMASK_ALL || (instructions_.back().writeMask & mask)) return false;
  }
  for (unsigned int i = 0; i < sources; ++i) {
    const DWORD source = *token++;
    const DWORD swizzle = source & D3DSP_SWIZZLE_MASK;
    const Register from{typeOf(source), source & D3DSP_REGNUM_MASK};
    const bool known = (from.type == D3DSPR_TEMP && from.number < kTemporaries) ||
                       (from.type == D3DSPR_INPUT && from.number < 2) ||
                       (from.type == D3DSPR_CONST && from.number < kConstants) ||
                       (from.type == D3DSPR_TEXTURE && (sampledStages_ & (1u << from.number)));
    // A source is taken plain or with its alpha spread over all components; negation and other
    // modifiers are refused.
    if (!isParameter(source) || !known || (source & D3DSP_SRCMOD_MASK) ||
        (swizzle != D3DSP_NOSWIZZLE && swizzle != D3DSP_REPLICATEALPHA)) {
      return false;
    }
    instruction.sources.push_back({from, swizzle == D3DSP_REPLICATEALPHA});
  }
  instructions_.push_back(instruction);
  return true;
}

std::string PixelShader::sourceText(const Source& source) const {
  const std::string name = registerName(source.reg.type, source.reg.number);
  return source.replicateAlpha ? name + ".aaaa" : name;
}

// Registers of this version hold -1 to 1.
std::string PixelShader::expressionOf(const Instruction& instruction) const {
  // Decoding stored one source for a move and two for the others, so s[1] exists wherever it is
  // read.
  const auto& s = instruction.sources;
  std::string value = sourceText(s[0]);
  if (instruction.opcode == D3DSIO_ADD) value += " + " + sourceText(s[1]);
  if (instruction.opcode == D3DSIO_MUL) value += " * " + sourceText(s[1]);
  // Each result is clamped as it is made, not just at the end: 0.75 + 0.5 gives 1, and a later
  // product starts from 1, not 1.25.
  return "clamp(" + value + ", -1.0, 1.0)";
}

std::string PixelShader::source(Sampling sampling) const {
  std::string text = "#version 120\nuniform int fogMode;\n";
  for (unsigned int stage = 0; stage < kTextures; ++stage) {
    // Stages the shader never samples get no sampler, which is why compile has to cope with
    // missing uniforms.
    if (!(sampledStages_ & (1u << stage))) continue;
    // A depth-compared stage needs a shadow sampler, whose type is fixed in the text; so the way
    // of sampling is part of a program's identity.
    const bool depth = sampling.depthCompared & (1u << stage);
    text += std::string("uniform ") + (depth ? "sampler2DShadow" : "sampler2D") + " sampler" +
            std::to_string(stage) + ";\n";
  }
  // Temporaries start at zero, so reading one before its first write has a defined result. Just r0
  // and r1 are declared, so decoding must let no higher temporary through.
  text += "void main() {\n  vec4 r0 = vec4(0.0);\n  vec4 r1 = vec4(0.0);\n";
  text += "  vec4 v0 = gl_Color;\n  vec4 v1 = gl_SecondaryColor;\n";
  for (unsigned int c = 0; c < kConstants; ++c) {
    const auto& k = constants_[c];
    text += "  const vec4 c" + std::to_string(c) + " = vec4(" + number(k[0]) + ", " + number(k[1]) + ", " +
            number(k[2]) + ", " + number(k[3]) + ");\n";
  }
  for (std::size_t i = 0; i < instructions_.size(); ++i) {
    const Instruction& instruction = instructions_[i];
    if (instruction.opcode == D3DSIO_TEX) {
      const unsigned int stage = instruction.destination.number;
      const std::string unit = std::to_string(stage);
      const bool projected = sampling.projected & (1u << stage);
      const std::string coordinates = "gl_TexCoord[" + unit + "]";
      std::string sample;
      if (sampling.depthCompared & (1u << stage)) {
        // The comparison result is spread to all four components. Unprojected lookups compare
        // against the third coordinate, and projected ones divide by the fourth first.
        sample = projected ? "vec4(shadow2DProj(sampler" + unit + ", " + coordinates + ").r)"
                           : "vec4(shadow2D(sampler" + unit + ", " + coordinates + ".stp).r)";
      } else {
        sample = projected ? "texture2DProj(sampler" + unit + ", " + coordinates + ")"
                           : "texture2D(sampler" + unit + ", " + coordinates + ".st)";
      }
      text += "  vec4 t" + unit + " = " + sample + ";\n";
      continue;
    }
    // A co-issued pair reads its sources before either half writes.
    const bool pairStarts = i + 1 < instructions_.size() && instructions_[i + 1].coIssued;
    const Instruction* pair[2] = {&instruction, pairStarts ? &instructions_[i + 1] : nullptr};
    // The braces give each step its own scope, so the names value0 and value1 can be used again.
    text += "  {\n";
    // All values are computed before any is stored. If the alpha half comes first and writes r0.a,
    // a colour half reading r0.aaaa must still see the old alpha.
    for (int half = 0; half < 2 && pair[half]; ++half) {
      text += "    vec4 value" + std::to_string(half) + " = " + expressionOf(*pair[half]) + ";\n";
    }
    for (int half = 0; half < 2 && pair[half]; ++half) {
      const DWORD mask = pair[half]->writeMask;
      const std::string components = mask == D3DSP_WRITEMASK_ALL ? "" : mask == D3DSP_WRITEMASK_COLOR ? ".rgb" : ".a";
      text += "    " + registerName(D3DSPR_TEMP, pair[half]->destination.number) + components + " = value" +
              std::to_string(half) + components + ";\n";
    }
    text += "  }\n";
    // The second half is already written out, so the loop must not visit it again.
    if (pairStarts) ++i;
  }
  // The final r0 is the shader's result, cut to 0 to 1 before fog. A fragment shader replaces GL's
  // own fog, so it is worked out here from GL's fog state. Linear fog from 10 to 30 at depth 15
  // gives (30 - 15) / 20 = 0.75: three quarters colour, one quarter fog. Alpha is left alone.
  text +=
      "  vec4 color = clamp(r0, 0.0, 1.0);\n"
      "  if (fogMode != 0) {\n"
      "    float z = gl_FogFragCoord;\n"
      "    float f = fogMode == 3 ? (gl_Fog.end - z) * gl_Fog.scale\n"
      "            : fogMode == 1 ? exp(-gl_Fog.density * z) : exp(-pow(gl_Fog.density * z, 2.0));\n"
      "    color.rgb = mix(gl_Fog.color.rgb, color.rgb, clamp(f, 0.0, 1.0));\n"
      "  }\n"
      "  gl_FragColor = color;\n}\n";
  return text;
}

uint32_t PixelShader::compile(Sampling sampling) const {
  const std::string text = source(sampling);
  const char* lines = text.c_str();
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(fragment, 1, &lines, nullptr);
  glCompileShader(fragment);
  GLint compiled = GL_FALSE;
  glGetShaderiv(fragment, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    glDeleteShader(fragment);
    return 0;
  }
  // Only a fragment shader is attached, so GL's fixed-function vertex stage stays in use and
  // supplies gl_Color, gl_TexCoord and gl_FogFragCoord.
  const GLuint program = glCreateProgram();
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The shader is attached, so GL only marks it now and frees it together with the program.
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return 0;
  }
  // glUniform1i acts on the program in use, so this one must be current before its samplers are
  // set.
  glUseProgram(program);
  for (unsigned int stage = 0; stage < kTextures; ++stage) {
    const GLint location = glGetUniformLocation(program, ("sampler" + std::to_string(stage)).c_str());
    // Stage n reads texture unit n. The link stores this in the program, so once is enough; a
    // sampler that is undeclared or unused has location -1.
    if (location >= 0) glUniform1i(location, static_cast<GLint>(stage));
  }
  return program;
}

bool PixelShader::use(Sampling sampling, int fogMode) {
  auto found = programs_.find(sampling);
  // A failed build is stored as 0 too, so later draws get false at once without compiling again.
  if (found == programs_.end()) found = programs_.emplace(sampling, compile(sampling)).first;
  // On failure the program in use before the call stays in use, since compile switches programs
  // only after a successful link.
  if (!found->second) return false;
  glUseProgram(found->second);
  // The mode is a uniform set at each use, so changing fog needs no new program.
  glUniform1i(glGetUniformLocation(found->second, "fogMode"), fogMode);
  return true;
}

}  // namespace D3D8Layer
