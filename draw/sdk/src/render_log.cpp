/*
 * Looks the category up during static initialisation; renderCategory() just returns it.
 */
#include "render_log.h"

namespace Draw {

namespace {

const int kRenderCategory = Utils::Log::theLog()->getCategory("render");

}  // namespace

int renderCategory() { return kRenderCategory; }

}  // namespace Draw
