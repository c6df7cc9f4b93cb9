// The export run of the translator: the base-file chain (the user's file, the configured one, neither) with its
// messages, an output that is write-protected, held by another writer, a folder or no volume left as it was
// with no temporary file, a read-only base giving a writable output, the texture folders of the workspace in
// order, and the scene's folder and base name split from the Maya file name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "jbuilder.h"
#include "jclient_translator.h"
#include "jsys/config.h"
#include "jsys/file.h"
#include "maya_fixture.h"
#include "mayaapi/MFileIO.h"

namespace {

using MayaExportTesting::AllLines;
using MayaExportTesting::MayaTest;
using MayaExportTesting::exists;
using MayaExportTesting::readFile;

class ExportRun : public MayaTest {
 protected:
  // A configured base file left from elsewhere would add a "Registry setting" step to the search
  // and could rescue exports that are meant to fail, so the value is removed both before and after
  // each test.
  void SetUp() override {
    MayaTest::SetUp();
    JIF_DeleteConfigValue("JTools.BaseJFilename");
    ASSERT_TRUE(MFileIO::open(writeScene("scene.gltf").c_str()));
  }
  void TearDown() override {
    JIF_DeleteConfigValue("JTools.BaseJFilename");
    // Drops the open scene, so that the next test does not start with it, before the base fixture
    // tears down its own part.
    MFileIO::newFile(true);
    MayaTest::TearDown();
  }
  // Exports the open scene; the status, with the exporter's lines in `lines`.
  MStatus run(jclientTranslator& translator, const std::string& output) {
    // The capture has to exist before the export starts, or the first lines would be missed. The
    // field is replaced on each run, so a test must check it before it exports again.
    AllLines capture;
    const MStatus status = translator.exportFile(dir_.c_str(), path("scene.gltf").c_str(), output.c_str(), "",
                                                 MPxFileTranslator::kSaveAccessMode);
    lines = capture.exporter();
    return status;
  }
  // Gives the permission bits without the file type, so a regular file of 0100644 gives 0644. A
  // file that is missing gives 0, which none of the expected modes equals.
  static mode_t mode(const std::string& file) {
    struct stat status;
    return stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  static bool opensAsDatabase(const std::string& file) {
    return J::Database::open(file.c_str(), J::Database::kRead).valid();
  }

  // The lines of the base file's search, up to the one that says which is used.
  std::vector<std::string> baseFileChain() const {
    // The line that names the base in use is the last one kept, so later export messages do not
    // matter. When no base is found that line never comes and the whole list is returned, ending
    // with the error.
    std::vector<std::string> chain;
    for (const std::string& line : lines) {
      chain.push_back(line);
      if (line.rfind("info|exporter|Using Base J file", 0) == 0) break;
    }
    return chain;
  }

  // The exporter's lines of the latest run only.
  std::vector<std::string> lines;
};

TEST_F(ExportRun, TheUsersBaseFileFirst) {
  jclientTranslator translator;
  translator.baseFileName(path("base.j").c_str());
  EXPECT_TRUE(run(translator, path("out.j")));
  EXPECT_EQ(baseFileChain(), (std::vector<std::string>{"info|exporter|Searching for Base J file",
                                             "info|exporter|\tTrying User setting Base J file '" + path("base.j") + "'",
                                             "info|exporter|Using Base J file '" + path("base.j") + "'"}));
  EXPECT_TRUE(opensAsDatabase(path("out.j")));
  // The flag stays true because the user's own file was the one used; the fallback test below sees
  // it turn false.
  EXPECT_TRUE(translator.baseFileGiven());
  // The fixture's "base.j" is in the same folder but is not in this list, so the list shows just
  // the scene and what the export made.
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"out.j", "scene.gltf"}));
}

TEST_F(ExportRun, AMissingUsersBaseFileFallsBackToTheConfiguredOne) {
  ASSERT_EQ(JIF_PutConfigString("JTools.BaseJFilename", path("base.j").c_str()), 0);
  jclientTranslator translator;
  translator.baseFileName(path("nothing.j").c_str());
  EXPECT_TRUE(run(translator, path("out.j")));
  EXPECT_EQ(baseFileChain(), (std::vector<std::string>{
                       "info|exporter|Searching for Base J file",
                       "info|exporter|\tTrying User setting Base J file '" + path("nothing.j") + "'",
                       "info|exporter|\tFailed to copy Base J file from '" + path("nothing.j") + "'",
                       "info|exporter|\tTrying Registry setting Base J file '" + path("base.j") + "'",
                       "info|exporter|Using Base J file '" + path("base.j") + "'"}));
  // After the fallback the translator no longer counts the base as given by the user, and its name
  // is now the configured file that was copied.
  EXPECT_FALSE(translator.baseFileGiven());
  EXPECT_EQ(translator.baseFileName(), path("base.j").c_str());
  EXPECT_TRUE(opensAsDatabase(path("out.j")));
}

TEST_F(ExportRun, WithoutABaseFileNothingIsWritten) {
  // With neither setting there is no "Trying" line at all. The second translator has both
  // settings, each naming a missing file, and so gets through the whole chain before the same
  // error.
  jclientTranslator neither;
  EXPECT_EQ(run(neither, path("out.j")).statusCode(), MStatus::kFailure);
  EXPECT_EQ(baseFileChain(), (std::vector<std::string>{"info|exporter|Searching for Base J file",
                                             "error|exporter|Failed to find and copy a Base J file"}));
  ASSERT_EQ(JIF_PutConfigString("JTools.BaseJFilename", path("gone.j").c_str()), 0);
  jclientTranslator configuredMissing;
  configuredMissing.baseFileName(path("nothing.j").c_str());
  EXPECT_FALSE(run(configuredMissing, path("out.j")));
  EXPECT_EQ(lines.back(), "error|exporter|Failed to find and copy a Base J file");
  EXPECT_EQ(lines[lines.size() - 2], "info|exporter|\tFailed to copy Base J file from '" + path("gone.j") + "'");
  // Once both files have failed, the user's name is not kept: the setting reads "class.j".
  EXPECT_EQ(configuredMissing.baseFileName(), "class.j");
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"scene.gltf"});
}

TEST_F(ExportRun, AWriteProtectedOutputIsRefusedAndAReadOnlyBaseGivesAWritableOne) {
  writeFile(path("out.j"), "protected");
  ASSERT_EQ(chmod(path("out.j").c_str(), 0444), 0);
  jclientTranslator translator;
  translator.baseFileName(path("base.j").c_str());
  EXPECT_FALSE(run(translator, path("out.j")));
  // The whole list is compared, not just its end: the refusal is the single line, so it comes
  // before the search for a base file begins.
  EXPECT_EQ(lines, std::vector<std::string>{"error|exporter|Cannot copy Base J file because output file '" +
                                            path("out.j") + "' exists and is write protected"});
  EXPECT_EQ(readFile(path("out.j")), "protected");
  ASSERT_EQ(chmod(path("out.j").c_str(), 0644), 0);
  ASSERT_EQ(chmod(path("base.j").c_str(), 0444), 0);
  EXPECT_TRUE(run(translator, path("out.j"))) << "a writable output is overwritten";
  // The output must not take over the base's 0444, since the next export to it would then be
  // refused as write protected.
  EXPECT_EQ(mode(path("out.j")), 0644u);
  EXPECT_EQ(mode(path("base.j")), 0444u);
  EXPECT_TRUE(opensAsDatabase(path("out.j")));
  // Compared inside EXPECT_TRUE, so that a failure does not print the binary contents of two
  // databases.
  EXPECT_TRUE(readFile(path("base.j")) == baseBytes_);
}

TEST_F(ExportRun, AnOutputThatCannotBeOpenedOrSavedIsLeftAsItWas) {
  jclientTranslator translator;
  translator.baseFileName(path("base.j").c_str());
  // A good export comes first, so that the failures below have a real earlier output to preserve.
  ASSERT_TRUE(run(translator, path("out.j")));
  const std::string earlier = readFile(path("out.j"));
  const std::string cannotOpen = "error|exporter|Cannot open J file '" + path("out.j") + "' for writing";
  JIF_FileHandle* writer = JIF_Open(path("out.j").c_str(), 4);
  ASSERT_NE(writer, JIF_INVALID_FILE);
  EXPECT_FALSE(run(translator, path("out.j")));
  // The handle stays open for exactly one run. Closing it here makes the cases that follow fail
  // for their own reasons and not because of this writer.
  JIF_Close(writer);
  EXPECT_EQ(lines, std::vector<std::string>{cannotOpen}) << "another writer holds it";
  writeFile(path("bad.j"), "no volume");
  // A second translator takes the bad base, so the first keeps its good one and the folder cases
  // below fail because of the output alone. This base can be found and copied but not opened as a
  // database, so the search lines come before the error and only the last line is compared.
  jclientTranslator noVolume;
  noVolume.baseFileName(path("bad.j").c_str());
  EXPECT_FALSE(run(noVolume, path("out.j")));
  EXPECT_EQ(lines.back(), cannotOpen);
  EXPECT_TRUE(readFile(path("out.j")) == earlier) << "the earlier output changed";
  EXPECT_FALSE(run(translator, dir_)) << "a folder";
  EXPECT_EQ(lines.back(), "error|exporter|Cannot open J file '" + dir_ + "' for writing");
  EXPECT_FALSE(run(translator, path("no folder/out.j")));
  // The missing folder was not created, and no failed run left a temporary file.
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"bad.j", "out.j", "scene.gltf"}));
}

TEST_F(ExportRun, TheTextureFoldersAreTheGivenOnesThenTheWorkspacesEndingWithTheParent) {
  jclientTranslator translator;
  MStringArray given;
  given.append("/maps");
  given.append("relative");
  translator.textureDirectories(given);
  const MStringArray folders = translator.textureSearchDirectories();
  std::vector<std::string> names;
  for (unsigned int i = 0; i < folders.length(); ++i) names.push_back(folders[i].text());
  // The given folders come first and unchanged, even the relative one, while the workspace's own
  // are put below its root. The order matters, since it is the order of the search.
  EXPECT_EQ(names, (std::vector<std::string>{"/maps", "relative", dir_ + "/scene", dir_ + "/images",
                                             dir_ + "/sourceImages", dir_ + "/sourceimages", dir_ + "/textures",
                                             dir_ + "/renderData", dir_ + "/clips", dir_ + "/.", ".."}));
  // Asking for the search list must not add the workspace folders to the stored setting, or they
  // would pile up from one call to the next.
  EXPECT_EQ(translator.textureDirectories().length(), 2u) << "the settings keep their own";
}

TEST(SceneNames, TheMayaFileGivesTheScenesFolderAndBaseName) {
  // The folder ends after the last slash, and the base name loses what follows its last dot:
  // "car.old.mb" gives "car.old". A dot in a folder, as in "/a.b/car", cuts nothing. Backslashes
  // divide only when there is no slash: "/a\b/c.d\e" splits at its last slash, and the rest,
  // "c.d\e", is cut at the dot to "c".
  const char* const cases[][3] = {{"C:/scenes/car.old.mb", "C:/scenes/", "car.old"},
                                  {"car", "", "car"},
                                  {"car.mb", "", "car"},
                                  {".mb", "", ""},
                                  {"", "", ""},
                                  {"C:\\scenes\\car.mb", "C:\\scenes\\", "car"},
                                  {"/a.b/car", "/a.b/", "car"},
                                  {"/a\\b/c.d\\e", "/a\\b/", "c"},
                                  {"/scenes/", "/scenes/", ""}};
  for (const auto& [file, directory, base] : cases) {
    // A new builder for each case, so that no folder or base name of the case before can show
    // through.
    JBuilder builder;
    builder.setMayaFile(file);
    EXPECT_EQ(builder.mayaFile, file);
    EXPECT_EQ(builder.sceneDirectory, directory) << file;
    EXPECT_EQ(builder.sceneBaseName, base) << file;
  }
}

}  // namespace
