// The classes of the class-version tests. The test program stores objects of the first layout of VrItem;
// each loader program is built with one changed layout (JKSTORE_VERSION_GAINED: a member more at the end,
// JKSTORE_VERSION_LOST: the last member gone, JKSTORE_VERSION_SWAPPED: the first two members swapped) or
// with the same one. VrNote keeps one layout everywhere.
#pragma once

#include <cstdint>

#include "jkstore/described_class.h"
#include "jkstore/storable.h"

class VrItem : public JtStorable<VrItem> {
  JT_DESCRIBED_MEMBERS(VrItem)

 public:
  VrItem() { clear(); }
  explicit VrItem(JtRegBlank* blank) : JtStorable<VrItem>(blank) { clear(); }

#if defined(JKSTORE_VERSION_SWAPPED)
  double weight;
  int32_t count;
#else
  int32_t count;
  double weight;
#endif
#if !defined(JKSTORE_VERSION_LOST)
  int32_t tag;
#endif
#if defined(JKSTORE_VERSION_GAINED)
  int32_t extra[64];
#endif

 private:
  void clear();
};

class VrNote : public JtStorable<VrNote> {
  JT_DESCRIBED_MEMBERS(VrNote)

 public:
  VrNote() : value(0), item() {}
  explicit VrNote(JtRegBlank* blank) : JtStorable<VrNote>(blank), value(0), item() {}

  int32_t value;
  JtOIDRef<VrItem> item;
};
