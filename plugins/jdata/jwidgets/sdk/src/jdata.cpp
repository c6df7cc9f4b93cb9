#include "jejwidgets/jdata.h"

#include "registry.h"

namespace JEditor {

JData::JData() = default;
JData::~JData() = default;

Utils::Ref<JData> JData::find() { return findTool<JData>(kToolKey); }

}  // namespace JEditor
