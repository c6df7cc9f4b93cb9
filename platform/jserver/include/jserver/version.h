// The version number of the engine run time, which the tools built against it name in their descriptions.
#pragma once

namespace J {

constexpr unsigned int kRunTimeVersion = 10007400;

}  // namespace J
