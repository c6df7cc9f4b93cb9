// Descriptions of the kernel's own small classes that described classes embed. These classes keep their
// members to themselves, so each is described through a structure of the same layout.
#include <cstddef>
#include <cstdint>

#include "jkstore/described_class.h"
#include "jkwheels/label.h"

namespace {

// A label: the size of its text with the NUL, then the text itself (null for an empty label).
struct LabelLayout {
  uint32_t space;
  char* text;
};
static_assert(sizeof(LabelLayout) == sizeof(Label) && alignof(LabelLayout) == alignof(Label),
              "Label is described through LabelLayout");

String labelName() { return persistentName(typeid(Label)); }

const JtFieldDescription kLabelFields[] = {
    {"space", "i", 0, static_cast<uint32_t>(offsetof(LabelLayout, space))},
    {"text", "*(space)B", 0, static_cast<uint32_t>(offsetof(LabelLayout, text))},
};

const JtClassDescription kLabelDescription = {&labelName, nullptr, JtClassDescription::kDestructor, kLabelFields, 2,
                                              static_cast<uint32_t>(sizeof(Label))};

struct Registrar {
  Registrar() { jtRegisterDescription(&kLabelDescription); }
} const kRegistrar;

}  // namespace
