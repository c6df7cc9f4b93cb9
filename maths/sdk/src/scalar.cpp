/*
 * Routes inverse square roots through the current maths manager, or invSqrtf when there is none.
 */
#include "jmaths/scalar.h"

#include "jmaths/maths_manager.h"

namespace Maths {

float fastInvSqrtf(float x) {
  JFastMaths::MathsManager* manager = JFastMaths::MathsManager::theMathsManager();
  return manager != nullptr ? manager->invSqrt(x) : invSqrtf(x);
}

}  // namespace Maths
