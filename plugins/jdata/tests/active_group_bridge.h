// Until the group visualiser is filed for the "Group" kind, the editor's active group has no visualiser: the
// end-to-end tests file this stand-in, which shows the active group's tripod and passes it the pointer. It
// files nothing while a maker for the kind is filed already.
#pragma once

namespace JDataTest {

void fileActiveGroupBridge();

}  // namespace JDataTest
