// A class plug-in: loading it registers JxTestPoint with the class factory.
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/streamable.h"

class JxTestPoint : public JtStreamable {
 public:
  unsigned int pack(DStream& stream) const override { return stream.put(value_); }
  unsigned int unpack(DStream& stream) override { return stream.get(value_); }

  JT_STREAMABLE_MEMBERS(JxTestPoint)

 private:
  int value_ = 0;
};

JT_DEFINE_STREAMABLE(JxTestPoint)
