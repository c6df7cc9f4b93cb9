// A ps.1.0 pixel shader of a device: the token stream decoded into its instructions, and the GL fragment
// programs written from them, one for each way its stages are sampled (plain or projected, colour or depth
// compared). Vertices go on through fixed-function GL; the program takes over from the stage combiners.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d3d8/d3d8types.h"

namespace D3D8Layer {

class PixelShader {
 public:
  static constexpr unsigned int kTemporaries = 2;
  static constexpr unsigned int kConstants = 8;
  static constexpr unsigned int kTextures = 4;

  // Null when the stream is not a ps.1.0 program of the instructions this layer runs.
  static std::unique_ptr<PixelShader> decode(const DWORD* tokens);
  ~PixelShader();

  // The stages the program samples: bit N for tN.
  unsigned int sampledStages() const { return sampledStages_; }

  // How stage N is sampled, bit N of each mask.
  struct Sampling {
    unsigned int projected;
    unsigned int depthCompared;
    bool operator<(const Sampling& other) const {
      return projected != other.projected ? projected < other.projected : depthCompared < other.depthCompared;
    }
  };
  // Makes the program of that sampling current (the context is current); false when GL refused it.
  bool use(Sampling sampling, int fogMode);
  // The GLSL of the fragment program, for that sampling.
  std::string source(Sampling sampling) const;

 private:
  struct Register {
    DWORD type;
    DWORD number;
  };
  struct Source {
    Register reg;
    bool replicateAlpha;
  };
  struct Instruction {
    DWORD opcode;
    bool coIssued;
    Register destination;
    DWORD writeMask;
    std::vector<Source> sources;
  };

  PixelShader() = default;
  bool decodeInstruction(const DWORD*& token, const DWORD* end);
  std::string sourceText(const Source& source) const;
  std::string expressionOf(const Instruction& instruction) const;
  uint32_t compile(Sampling sampling) const;

  std::vector<Instruction> instructions_;
  std::array<std::array<float, 4>, kConstants> constants_{};
  unsigned int sampledStages_ = 0;
  std::map<Sampling, uint32_t> programs_;
};

}  // namespace D3D8Layer
