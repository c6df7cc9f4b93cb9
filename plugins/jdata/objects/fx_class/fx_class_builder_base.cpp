/*
 * Adds no behaviour of its own to the object-item builder base.
 */
#include "fx_class/fx_class_builder_base.h"

namespace JEditor {

FXClassBuilderBase::FXClassBuilderBase() = default;
FXClassBuilderBase::~FXClassBuilderBase() = default;

}  // namespace JEditor
