// libJEPlugTestBroken: it needs a function that no library defines, so it never loads.
extern "C" int jemanagerTestFunctionThatNobodyDefines();

namespace {

const int theValue = jemanagerTestFunctionThatNobodyDefines();

}  // namespace

extern "C" __attribute__((visibility("default"))) int jemanagerBrokenPluginValue() { return theValue; }
