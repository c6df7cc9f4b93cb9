// The editor's program run as a program: its usage text, a bad option, under a virtual X server a batch run
// with a test plug-in that loads it, shows the main window, writes the picture of it that the display shows
// and, as the window closes, stores its geometry; and offscreen a batch Save All of a project of a test
// plug-in's files, with every write possible and with the disk full; and a run that SIGTERM ends.
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "jkit_testing/child_process.h"
#include "jkit_testing/config_environment.h"
#include "jkit_testing/program_location.h"
#include "jsys/config.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using Outcome = JkitTesting::CommandOutcome;

Outcome run(const std::string& command) { return JkitTesting::runCommand(command); }

const char kUsage[] =
    "Usage: jeditor [options] [file]\n"
    "Starts the editor and opens the file, when one is given.\n"
    "Options:\n"
    "  --screenshot <file>  once the main window shows, with the tree's top rows open and the 3-D screen's\n"
    "                       first frames drawn, write a PNG picture of it as the display shows it to the\n"
    "                       file and end (exit 1 when it cannot be written); questions take their default\n"
    "                       answers\n"
    "  --save-all           once the start file is open, save the project and its files and end: exit 0\n"
    "                       when every save succeeded, 1 otherwise; questions take their default answers\n"
    "  --show-log           show the message log at start\n"
    "  --help               print this text and end\n"
    "The run time's own options (-jheadless, -jstep <seconds>, ...) are taken first.\n";

std::string program() { return JEDITOR_PROGRAM; }

TEST(Program, HelpPrintsTheUsageAndABadOptionIsNamedWithItOnTheErrorStream) {
  const Outcome help = run(program() + " --help 2>/dev/null");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output, kUsage);
  const std::string loop = "' ends the run time's own loop, which the editor does not run; --screenshot <file> "
                           "writes a picture of the main window";
  const std::pair<const char*, std::string> cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--screenshot", "the option '--screenshot' needs a file"},
      {"a.jep b.jep", "a second file 'b.jep'"},
      {"-jstep", "a run-time option lacks its value or has a bad one"},
      {"-jticks 5", "the option '-jticks" + loop},
      {"-jheadless -jscreenshot shot.png", "the option '-jscreenshot" + loop},
  };
  for (const auto& [bad, reason] : cases) {
    const Outcome wrong = run(program() + " " + bad + " 2>&1 >/dev/null");
    EXPECT_EQ(wrong.status, 2) << bad;
    EXPECT_EQ(wrong.output, "jeditor: " + reason + "\n" + kUsage) << bad;
  }
}

std::string folder() {
  const std::string config = getenv("JIF_CONFIG_FILE");
  return config.substr(0, config.rfind('/'));
}

// The sanitizer's options for the editor under X: the X keyboard library copies names with strndup from
// buffers that end where the name does, which strict string checks take for an overflow.
std::string sanitizerOptionsUnderX() {
  const char* options = getenv("ASAN_OPTIONS");
  if (!options) return "";
  return "ASAN_OPTIONS='" + std::string(options) + ":strict_string_checks=0' ";
}

// The editor under a virtual X server of its own; the run's streams go to the pipe.
Outcome runUnderX(const std::string& arguments) {
  return run("env -u QT_QPA_PLATFORM " + sanitizerOptionsUnderX() + "xvfb-run -a -s '-screen 0 1280x1024x24' " +
             program() + " " + arguments + " 2>&1");
}

size_t coloursOfRow(const QImage& image, int y) {
  std::set<QRgb> colours;
  for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return colours.size();
}

TEST(Program, UnderXABatchRunLoadsThePluginWritesTheWindowsPictureAndStoresItsGeometry) {
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", TEST_PLUGINS), 0);
  // Library loads are debug lines of "utils", shown once the category is enabled.
  ASSERT_EQ(JIF_PutConfigString("JUtils.Log.Categories", "utils"), 0);
  const std::string shot = folder() + "/main window.png";
  const Outcome editor = runUnderX("--screenshot '" + shot + "'");
  JIF_DeleteConfigValue("JUtils.Log.Categories");
  ASSERT_EQ(editor.status, 0) << editor.output;
  EXPECT_NE(editor.output.find(std::string("Loaded library '") + TEST_PLUGINS + "/libJEPlugTestTools.so'"), std::string::npos)
      << editor.output;

  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1000, 700));
  EXPECT_GT(coloursOfRow(image, 8), 2u) << "the menu bar shows its titles";
  EXPECT_GT(coloursOfRow(image, 38), 2u) << "the tool bar shows its buttons";
  int argc = 1;
  char name[] = "jeditor_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const QRgb dark = application.palette().color(QPalette::Dark).rgb();
  EXPECT_EQ(image.pixel(500, 350), dark) << "the document area shows the palette's dark colour";
  EXPECT_EQ(image.pixel(650, 600), dark);

  char width[16];
  char maximised[16];
  ASSERT_EQ(JIF_GetConfigString("JEditor.Manager.MainWindow.Width", width, sizeof width), 0);
  ASSERT_EQ(JIF_GetConfigString("JEditor.Manager.MainWindow.IsMaximized", maximised, sizeof maximised), 0);
  EXPECT_STREQ(width, "1000");
  EXPECT_STREQ(maximised, "no");
}

TEST(Program, AScreenshotThatCannotBeWrittenEndsWithExitOne) {
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", TEST_PLUGINS), 0);
  const Outcome editor = runUnderX("--screenshot " + folder() + "/missing/folder/shot.png");
  EXPECT_EQ(editor.status, 1) << editor.output;
  EXPECT_NE(editor.output.find("jeditor: cannot write the screenshot '" + folder() + "/missing/folder/shot.png'"),
            std::string::npos)
      << editor.output;
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

void makeEmptyFolder(const std::string& dir) {
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
}

std::string readText(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A project of the test plug-in's files, one with changes, one listed twice (so the project is changed once
// loaded); its name.
std::string writeBatchProject(const std::string& dir) {
  writeText(dir + "/base.j", "base");
  EXPECT_EQ(JIF_PutConfigString("JTools.BaseJFilename", (dir + "/base.j").c_str()), 0);
  EXPECT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", FILE_PLUGINS), 0);
  std::string files;
  for (const char* name : {"Level", "level", "a-second-file-of-the-project", "a-third-file-of-the-project"}) {
    writeText(dir + "/" + name + ".tst", "old");
    files += "<File filename=\"" + dir + "/" + name + ".tst\">";
    if (std::string(name) == "Level") {
      files += "<Property><Attribute type=\"String\">dirty</Attribute><Value>yes</Value></Property>";
    }
    files += "</File>";
  }
  writeText(dir + "/batch.jep", "<?xml version=\"1.0\"?><JEditor><Project version=\"1.1\"><Name>Batch</Name>"
                                "<Description>A project of test files</Description>" + files + "</Project></JEditor>");
  return dir + "/batch.jep";
}

// The project file is written before the files are saved: it keeps the bag of the file with changes as it was.
std::string expectedDocument(const std::string& dir) {
  std::string document =
      "<?xml version=\"1.0\"?>\n<JEditor>\n  <Project version=\"1.1\">\n    <Name>Batch</Name>\n"
      "    <Description>A project of test files</Description>\n    <File filename=\"" + dir + "/Level.tst\">\n"
      "      <Property>\n        <Attribute type=\"String\">dirty</Attribute>\n        <Value>yes</Value>\n"
      "      </Property>\n    </File>\n";
  for (const char* name : {"a-second-file-of-the-project", "a-third-file-of-the-project"}) {
    document += "    <File filename=\"" + dir + "/" + name + ".tst\"/>\n";
  }
  return document + "  </Project>\n</JEditor>\n";
}

TEST(Program, ABatchSaveAllWritesTheProjectAndItsChangedFilesAndEndsWithExitZero) {
  const std::string dir = folder() + "/batch";
  makeEmptyFolder(dir);
  const std::string project = writeBatchProject(dir);
  const Outcome editor = run(program() + " --save-all '" + project + "' 2>&1");
  EXPECT_EQ(editor.status, 0) << editor.output;
  EXPECT_EQ(readText(project), expectedDocument(dir));
  EXPECT_EQ(readText(dir + "/Level.tst"), "saved");
  EXPECT_EQ(readText(dir + "/a-second-file-of-the-project.tst"), "old");
}

TEST(Program, ABatchSaveAllOnAFullDiskEndsWithExitOneAndLeavesTheOldProjectFile) {
  const std::string dir = folder() + "/full";
  makeEmptyFolder(dir);
  const std::string project = writeBatchProject(dir);
  const std::string before = readText(project);
  const Outcome editor = run("sh -c \"trap '' XFSZ; ulimit -f 0; exec " + program() + " --save-all '" + project +
                             "'\" 2>&1");
  EXPECT_EQ(editor.status, 1) << editor.output;
  EXPECT_NE(editor.output.find("jeditor: the project was not saved whole"), std::string::npos) << editor.output;
  EXPECT_EQ(readText(project), before);
}

TEST(Program, SigtermEndsTheRunAsExitDoesNamingWhatWasNotSavedAndLeavesNoWorkingCopies) {
  const std::string dir = folder() + "/signalled";
  makeEmptyFolder(dir);
  makeEmptyFolder(dir + "/tmp");
  const std::string project = writeBatchProject(dir);
  writeText(dir + "/sigterm.tst", "old");
  std::string document = readText(project);
  document.insert(document.find("</Project>"), "<File filename=\"" + dir + "/sigterm.tst\"/>");
  writeText(project, document);

  const Outcome editor = run("TMPDIR='" + dir + "/tmp' " + program() + " '" + project + "' 2>&1");
  EXPECT_EQ(editor.status, 0) << editor.output;
  EXPECT_NE(editor.output.find("jeditor: ended by a signal: the changes of '" + dir + "/Level.tst' were not saved"),
            std::string::npos)
      << editor.output;
  EXPECT_EQ(readText(dir + "/Level.tst"), "old");
  EXPECT_EQ(readText(project), document) << "the project file as it was";
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/tmp")) {
    if (entry.path().filename().string().rfind("jeditor-", 0) == 0) left += entry.path().string() + " ";
  }
  EXPECT_EQ(left, "") << "the working copies went with the run";
}

TEST(Program, AConfigurationStoreThatIsRefusedAsDamagedIsToldInABox) {
  const std::string damaged = folder() + "/damaged.config";
  writeText(damaged, "VeskSoft configuration 1\nkey A B\n");
  const Outcome editor = run("JIF_CONFIG_FILE='" + damaged + "' " + program() + " --save-all 2>&1");
  EXPECT_NE(editor.output.find("Asked (warning) 'Configuration store damaged': 'The configuration store \"" +
                               damaged + "\" is damaged at line 2"),
            std::string::npos)
      << editor.output;
  EXPECT_EQ(readText(damaged), "VeskSoft configuration 1\nkey A B\n");
}

// A project of two test files with a data block of a plug-in that is absent and an entry of a file that no
// plug-in handles; its name.
std::string writeProjectWithUnknowns(const std::string& dir) {
  writeText(dir + "/base.j", "base");
  EXPECT_EQ(JIF_PutConfigString("JTools.BaseJFilename", (dir + "/base.j").c_str()), 0);
  EXPECT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", FILE_PLUGINS), 0);
  writeText(dir + "/Level.tst", "old");
  writeText(dir + "/Props.tst", "old");
  writeText(dir + "/notes.unknown", "notes");
  writeText(dir + "/shown.jep",
            "<?xml version=\"1.0\"?><JEditor><Project version=\"1.1\"><Name>Shown</Name>"
            "<File filename=\"" + dir + "/Level.tst\"/><File filename=\"" + dir + "/Props.tst\"/>"
            "<File filename=\"" + dir + "/notes.unknown\"/>"
            "<Data type=\"vesk/absent/block\"><Property><Attribute type=\"String\">kept</Attribute>"
            "<Value>as given</Value></Property></Data></Project></JEditor>");
  return dir + "/shown.jep";
}

// How many pixels of the rectangle differ from the colour of its first pixel.
int differing(const QImage& image, const QRect& area) {
  const QRgb background = image.pixel(area.topLeft());
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) != background;
  }
  return count;
}

TEST(Program, UnderXTheProjectAndLogDocksShowAProjectOfTestFilesAndItsSaveKeepsWhatWasNotSettled) {
  const std::string dir = folder() + "/docks";
  makeEmptyFolder(dir);
  const std::string project = writeProjectWithUnknowns(dir);
  const Outcome saved = run(program() + " --save-all '" + project + "' 2>&1");
  ASSERT_EQ(saved.status, 0) << saved.output;
  const std::string document = readText(project);
  EXPECT_NE(document.find("<File filename=\"" + dir + "/notes.unknown\"/>"), std::string::npos) << document;
  EXPECT_NE(document.find("<Data type=\"vesk/absent/block\">"), std::string::npos) << document;
  EXPECT_NE(document.find("<Value>as given</Value>"), std::string::npos) << document;

  const std::string shot = dir + "/docks.png";
  const Outcome editor = runUnderX("--show-log --screenshot '" + shot + "' '" + project + "'");
  ASSERT_EQ(editor.status, 0) << editor.output;
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), QSize(1000, 700));
  // The project dock lies at the left, under the tool bar; the log dock along the bottom, under the document area.
  EXPECT_GT(differing(image, QRect(20, 90, 240, 120)), 200) << "the project tree shows its lines";
  EXPECT_GT(differing(image, QRect(12, 626, 880, 40)), 200) << "the log shows its lines";
}

}  // namespace
