/*
 * Creates the shared maths engine on first request, choosing the SSE one if the processor reports
 * SSE and the generic one otherwise, and returns it from then on.
 */
#include "jmaths/maths_manager.h"

#include <cpuid.h>

#include <new>

namespace JFastMaths {

namespace {

// CPUID function 1, EDX bit 25.
bool processorHasSSE() {
  static const bool hasSSE = [] {
    unsigned int eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & bit_SSE) != 0;
  }();
  return hasSSE;
}

MathsManager* theInstance = nullptr;

}  // namespace

MathsManager::~MathsManager() = default;

MathsManager* MathsManager::theMathsManager() {
  if (theInstance == nullptr) {
    if (processorHasSSE()) {
      theInstance = new (std::nothrow) IntelSSEMathsManager;
    } else {
      theInstance = new (std::nothrow) GenericMathsManager;
    }
  }
  return theInstance;
}

// Deletes nothing: the caller takes over the former engine, and passing null makes the next
// request create a new one.
MathsManager* MathsManager::exchange(MathsManager* engine) {
  MathsManager* former = theInstance;
  theInstance = engine;
  return former;
}

}  // namespace JFastMaths
