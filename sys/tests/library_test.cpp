/*
 * Loads a small plugin through the library layer and checks name lookup, path search, error texts
 * and load reports. The fixture installs a hook that collects each reported line in a shared list,
 * empties that list before a test and puts the earlier hook back afterwards. Failed calls are
 * judged by their result, by the cleared output pointer and by the text left behind. Tests that
 * change the process-wide PATH or current folder restore it before they check the outcome.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "jkit_testing/program_location.h"
#include "jsys/library.h"
#include "jsys/report.h"
#include "temp_dir.h"

namespace {

// Comes from the build as a string literal. It must stay above `kPlugin`, which is built from it
// during start-up in the order of declaration.
const std::string kPluginFolder = TEST_PLUGIN_DIR;
const std::string kPlugin = kPluginFolder + "/jsystestplugin.so";

// Global because the hook is a plain function that receives the text and no data pointer.
std::vector<std::string> reports;
void recordReport(const char* text) { reports.emplace_back(text); }

class Libraries : public testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    previous_ = JIF_SetDetailHook(recordReport);
  }
  void TearDown() override { JIF_SetDetailHook(previous_); }
  JIF_ReportHook previous_ = nullptr;
};

TEST_F(Libraries, LoadsFindsPlainAndUnderscoredNamesAndReportsTheLoad) {
  JIF_Library library = nullptr;
  // The name is given without ".so"; the load report checked below shows that the extension was
  // added.
  ASSERT_EQ(JIF_ImportExternal((kPluginFolder + "/jsystestplugin").c_str(), &library), 0) << JIF_ImportError();
  void* answer = nullptr;
  ASSERT_EQ(JIF_GetExternalFunction(library, "jsysTestAnswer", &answer), 0);
  EXPECT_EQ(reinterpret_cast<int (*)()>(answer)(), 42);
  void* underscored = nullptr;
  // The plugin exports this function only with a leading underscore, so the lookup has to fall
  // back to that form.
  ASSERT_EQ(JIF_GetExternalFunction(library, "jsysTestUnderscored", &underscored), 0);
  EXPECT_EQ(reinterpret_cast<int (*)()>(underscored)(), 7);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Loaded library '" + kPlugin + "'");
  EXPECT_EQ(JIF_UnloadExternal(library), 0);
}

TEST_F(Libraries, MissingSymbolLeavesItsText) {
  JIF_Library library = nullptr;
  ASSERT_EQ(JIF_ImportExternalFile(kPlugin.c_str(), &library), 0);
  // Starts non-null, so that the null check below proves the failed lookup cleared it.
  void* function = &library;
  EXPECT_EQ(JIF_GetExternalFunction(library, "noSuchFunction", &function), -1);
  EXPECT_EQ(function, nullptr);
  EXPECT_STREQ(JIF_ImportError(), "Could not find symbol 'noSuchFunction'");
  void* answer = nullptr;
  EXPECT_EQ(JIF_GetExternalFunction(library, "jsysTestAnswer", &answer), 0);
  // A successful lookup leaves the last error text in place, so callers must go by the result and
  // not by the text.
  EXPECT_STREQ(JIF_ImportError(), "Could not find symbol 'noSuchFunction'");
  JIF_UnloadExternal(library);
}

TEST_F(Libraries, MissingLibraryGivesItsNameAndTheSystemCode) {
  JIF_Library library = &library;
  EXPECT_EQ(JIF_ImportExternalFile("/nonexistent/libnothing.so", &library), -1);
  EXPECT_EQ(library, nullptr);
  // The trailing 2 is ENOENT, the system's code for a missing file.
  EXPECT_EQ(std::string(JIF_ImportError()), "Could not load library '/nonexistent/libnothing.so': 2");
  EXPECT_EQ(std::string(JIF_ImportReason()),
            "/nonexistent/libnothing.so: cannot open shared object file: No such file or directory")
      << "the loader's own words";
  EXPECT_TRUE(reports.empty());
}

TEST_F(Libraries, BareNamesAreFoundAlongPathAndLoadedByFullPath) {
  const char* oldPath = getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv gave.
  const std::string saved = oldPath ? oldPath : "";
  // Two empty entries and a missing folder come first, so the search must get past them to reach
  // the plugin.
  setenv("PATH", ("::/nonexistent:" + kPluginFolder).c_str(), 1);
  JIF_Library library = nullptr;
  EXPECT_EQ(JIF_ImportExternal("jsystestplugin", &library), 0) << JIF_ImportError();
  setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Loaded library '" + kPlugin + "'");
  JIF_UnloadExternal(library);
}

TEST_F(Libraries, BareNamesAreNeverTakenFromTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(kPluginFolder.c_str()), 0);
  JIF_Library library = nullptr;
  const int result = JIF_ImportExternal("jsystestplugin", &library);
  // Goes back before the result is checked, so a failed expectation does not leave later tests in
  // the plugin's folder.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(library, nullptr);
}

// The longest accepted name is 252 characters with its folder, which makes 255 once ".so" is
// added. One more character is refused.
TEST_F(Libraries, NameLengthRule) {
  TempDir dir;
  const std::string folder = dir.path() + "/";
  // The subtraction is unsigned, so the temporary folder's path must be shorter than 252
  // characters.
  const std::string longest = folder + std::string(252 - folder.size(), 'a');
  // The link gives the real plugin a name of exactly the longest length.
  ASSERT_EQ(symlink(kPlugin.c_str(), (longest + ".so").c_str()), 0);
  JIF_Library library = nullptr;
  EXPECT_EQ(JIF_ImportExternal(longest.c_str(), &library), 0) << JIF_ImportError();
  JIF_UnloadExternal(library);
  EXPECT_EQ(JIF_ImportExternal((longest + "a").c_str(), &library), -1);
  // No file has this longer name either, so the text is what shows that the length was the reason.
  EXPECT_STREQ(JIF_ImportError(), "Filename too long");
}

}  // namespace
