// Which listed files are plug-ins, and which folders a plug-ins path names: never the current folder.
#include <gtest/gtest.h>

#include "plugin_path.h"

namespace {

// Plain strings go into the two path functions and their answers are compared. Slash and backslash
// both end the folder part, and the extension is what follows the last dot, so
// "/opt/libjeplug.so.bak" fails on "bak".
TEST(PluginPath, ThePluginNameTestReadsTheLowerCasedBaseNameAndExtension) {
  struct Case {
    const char* fullName;
    bool plugin;
  };
  for (const Case& c : {
           Case{"/opt/editor\\libJEPlugCore.so", true},
           Case{"/opt/editor/libjeplugx.SO", true},
           Case{"plugins\\libjeplug.so", true},
           Case{"/opt/libjeplug.so.bak", false},
           Case{"/opt/mylibjeplug.so", false},
           Case{"/opt/libjeplug", false},
           Case{"/opt/libjeplug.", false},
           Case{"/opt/notes.txt", false},
           Case{"/opt/libjeplug.d/.so", false},
           Case{"/opt/libjeplug.d/core", false},
           Case{"/opt/libjeplugcore.dll", false},
           Case{"/opt/editor\\.", false},
           Case{"/opt/editor\\..", false},
       }) {
    EXPECT_EQ(JEditor::isPluginName(QString::fromUtf8(c.fullName)), c.plugin) << c.fullName;
  }
}

// Pieces that begin with a slash, a backslash or "$ROOT$" come back as they were, while "plugins"
// gets the program's folder in front. The doubled and the closing semicolon add no entry.
TEST(PluginPath, RelativeFoldersLieInTheProgramsFolderAndEmptyPiecesNameNone) {
  EXPECT_EQ(JEditor::pluginFolders("/opt/plugins;;plugins;$ROOT$\\more;\\abs;", "/opt/editor/bin"),
            (QStringList{"/opt/plugins", "/opt/editor/bin/plugins", "$ROOT$\\more", "\\abs"}));
  EXPECT_EQ(JEditor::pluginFolders(".", "/opt/editor/bin"), QStringList{"/opt/editor/bin/."});
  EXPECT_TRUE(JEditor::pluginFolders(";;", "/opt/editor/bin").isEmpty());
}

}  // namespace
