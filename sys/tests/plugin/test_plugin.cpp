// Exports two C functions with fixed answers, one of them underscored, for a loader to find by
// name.
#define TEST_PLUGIN_API extern "C" __attribute__((visibility("default")))

TEST_PLUGIN_API int jsysTestAnswer() { return 42; }
TEST_PLUGIN_API int _jsysTestUnderscored() { return 7; }
