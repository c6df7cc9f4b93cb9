#include "jdevices/driver.h"

namespace J {

Driver::~Driver() = default;

}  // namespace J
