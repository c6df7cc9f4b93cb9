// The viewer run as a program: its command line with the usage text and the exit codes, the choice of the
// start camera and its failures, the keys that log (help, the list and the choice of animations), the quit
// key, and the headless screenshots of a textured wall and of the demo's sample database: its crate's planks,
// square in every view mode and window shape.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app_support.h"
#include "jkit_testing/program_location.h"
#include "viewer_test_support.h"

namespace {

using JViewTest::Outcome;

// The whole error output is compared with this text, blanks at line ends included, so a change to
// the program's usage or version line needs the same change here. Each line carries the log's
// level and channel before its text.
const char kUsage[] =
    "info|application|\n"
    "info|application|JView Version 1.1.1.1555\n"
    "info|application|Usage: jview [-f] [-c <camera>|-z <zone>] [-l] [-?|-h] \n"
    "info|application|       [-g <width> <height>] [-d <jgs filename>]\n"
    "info|application|       [-t <fps>] [-s] <j filename>\n"
    "info|application|View 3D scene in a J database (.j) file.\n"
    "info|application|\n"
    "info|application|-f       Fullscreen\n"
    "info|application|-c       Specify name of start camera\n"
    "info|application|-z       Specify name of start zone\n"
    "info|application|-l       Add a light to the camera\n"
    "info|application|-g       Specify the initial resolution of the screen (default:800 600)\n"
    "info|application|-t       Set the target Frames Per Second (default:60)\n"
    "info|application|-r       Set the root directory $ROOT$\n"
    "info|application|-s       Hide the statistics HUD on startup\n"
    "info|application|-d       Specify schema file to visualise entities\n"
    "info|application|-h -?    Print this text\n"
    "info|application|\n"
    "info|application|Run-time options:\n"
    "info|application|-jheadless          Draw headless, never into a window, and stay silent\n"
    "info|application|-jstep <seconds>    Advance every tick by a fixed step\n"
    "info|application|-jticks <count>     End the run after that many ticks\n"
    "info|application|-jkeys <script>     Play keys: <tick>+<key> presses and <tick>-<key> releases, comma-separated,\n"
    "info|application|                    keys as X keysyms, ticks from 1 (e.g. 2+0x71,4-0x71)\n"
    "info|application|-jscreenshot <file> Write the last frame drawn as a PNG file when the run ends\n"
    "info|application|\n";

// Expected in full once for each press of a help key, again with the log's prefix on every line.
// Rewording a key's description in the program means editing it here too.
const char kHelp[] =
    "info|application|\n"
    "info|application|Camera controls\n"
    "info|application|--------------\n"
    "info|application|Cursor-Up      Forwards            NumPad 7       Roll left\n"
    "info|application|Cursor-Down    Backwards           NumPad 9       Roll right\n"
    "info|application|Cursor-Left    Rotate left         NumPad 8       Cancel roll\n"
    "info|application|Cursor-Right   Rotate right        NumPad 4       Strafe left\n"
    "info|application|Page-Up        Move up             NumPad 6       Strafe right\n"
    "info|application|Page-Down      Move down           NumPad 1       Look down\n"
    "info|application|NumPad +       Speed up            NumPad 3       Look up\n"
    "info|application|NumPad -       Slow down           NumPad 2       Cancel look up/down\n"
    "info|application|v              Cycle through cameras\n"
    "info|application|\n"
    "info|application|Screen size                        Animation\n"
    "info|application|-----------                        ---------\n"
    "info|application|u              320x200             m              List anims\n"
    "info|application|i              640x480             c              Choose/play an anim\n"
    "info|application|o              800x600             e              Play all anims\n"
    "info|application|p              1024x768            a              Animate textures\n"
    "info|application|\n"
    "info|application|Miscellaneous\n"
    "info|application|-------------\n"
    "info|application|t              Cycle far clipping plane 10, 25, 50, 100, 250, 500, 1000m\n"
    "info|application|w              Cycle view through widescreen, normal, camera, cameraPath\n"
    "info|application|l              Toggle camera light on/off\n"
    "info|application|x              Display position\n"
    "info|application|z              Cycle Zone for camera\n"
    "info|application|\n"
    "info|application|q              QUIT\n"
    "info|application|? h F1         Print this screen\n"
    "info|application|r              Roving Mode.\n"
    "info|application|s              Toggle the Statistics HUD.\n"
    "info|application|               Closes portals and displays list of nearby animations.\n"
    "info|application|<spacebar>     Play nearby animations when roving.\n"
    "info|application|f              Toggle fogging.\n"
    "info|application|\n";

// Runs the viewer as a separate program and judges it by its exit code and its two output streams.
// Each test gets a folder holding the database "scene.j"; tests that need another scene make it
// with database().
class ViewerProgram : public JViewTest::ProgramFolder {
 protected:
  void SetUp() override {
    // A fatal failure in the base's SetUp returns from that function alone; the wrapper makes it
    // stop this one too, before a database is made in a folder that may not be there.
    ASSERT_NO_FATAL_FAILURE(ProgramFolder::SetUp());
    scene_ = database("scene", "scene.j");
  }

  // A headless run of fixed steps over the scene, with the arguments before the database.
  Outcome headless(std::vector<std::string> arguments, const std::string& ticks = "2") {
    // The run is bounded by -jticks, so it ends without a quit key; the default of two ticks
    // covers half a second. The database is appended after the options, because the viewer expects
    // it last.
    for (const char* option : {"-jheadless", "-jstep", "0.25", "-jticks", ticks.c_str()}) arguments.push_back(option);
    arguments.push_back(scene_);
    return jview(arguments);
  }

  std::string scene_;
};

TEST_F(ViewerProgram, UsageErrorsPrintTheUsageAndEndWithCode1AndAskingForItWith0) {
  // The arguments as typed after the program's name, and the exit code they should give.
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // The first group fails for want of a database, for a dash with no letter, for an unknown letter
  // after a dash or a slash, and for options whose values are missing. The last three ask for the
  // text and end with 0, even when a database is named; "-help" counts as -h because its first
  // letter decides.
  const Case cases[] = {
      {{}, 1},
      {{"-f", "-l", "-s"}, 1},
      {{"-", "scene.j"}, 1},
      {{"-x", "scene.j"}, 1},
      {{"/x", "scene.j"}, 1},
      {{"-g", "640"}, 1},
      {{"scene.j", "-c"}, 1},
      {{"-?"}, 0},
      {{"-h", "scene.j"}, 0},
      {{"-help"}, 0},
  };
  for (const Case& c : cases) {
    const Outcome outcome = jview(c.arguments);
    // The case without arguments has no first element to show in a failure message.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(outcome.status, c.status) << shown;
    // The usage goes to the error stream whether it was asked for or not, and standard output
    // stays empty.
    EXPECT_EQ(outcome.err, kUsage) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
  }
}

// A slash can open an option as well as a path. An extra slash before the database's full path
// makes it start with two, and the viewer then opens it as a file.
TEST_F(ViewerProgram, TwoSlashesStartAPathAndOneSlashOrADashAndALetterAnOptionReadByItsLetter) {
  const Outcome path = headless({}, "1");
  EXPECT_EQ(path.status, 0) << path.err;
  const Outcome slashed = jview({"-jheadless", "-jticks", "1", "/" + file(scene_)});
  EXPECT_EQ(slashed.status, 0) << slashed.err;
  EXPECT_EQ(slashed.err, "");
  // The three spellings share the letter c, so each takes "nowhere" as the camera's name and fails
  // with the same message.
  for (const char* option : {"/c", "-c", "-camera"}) {
    const Outcome outcome = headless({option, "nowhere"});
    EXPECT_EQ(outcome.status, 1) << option;
    EXPECT_EQ(outcome.err, "error|application|Start camera nowhere not found\n") << option;
  }
}

TEST_F(ViewerProgram, TheStartZoneWinsOverTheStartCameraWhichIsThenNotLookedUp) {
  // With a missing zone the run fails on the zone's name alone, although a camera is given too.
  const Outcome zoneMissing = headless({"-z", "nowhere", "-c", "camera"});
  EXPECT_EQ(zoneMissing.status, 1);
  EXPECT_EQ(zoneMissing.err, "error|application|Start Zone nowhere not found\n");
  // Here -c comes first and names a camera that does not exist. The run still succeeds with no
  // message, so neither the order of the options nor the bad camera matters once the zone is
  // found.
  const Outcome zoneFound = headless({"-c", "nowhere", "-z", "yard"});
  EXPECT_EQ(zoneFound.status, 0);
  EXPECT_EQ(zoneFound.err, "");
}

// None of these runs has a tick limit, because each should end before the loop begins. The first
// two search for their message, which allows other log lines around it; the last two compare the
// whole error output.
TEST_F(ViewerProgram, FailuresToStartEndWithCode1AndTheirMessage) {
  const Outcome noDatabase = jview({"-jheadless", "missing.j"});
  EXPECT_EQ(noDatabase.status, 1);
  EXPECT_NE(noDatabase.err.find("error|application|Cannot open database missing.j\n"), std::string::npos)
      << noDatabase.err;

  // The environment variable names a display driver that does not exist, so the database opens but
  // no screen can be made.
  const Outcome noScreen = jview({"-jheadless", scene_}, {"JDRAW_DISPLAY_DRIVER=Nowhere"});
  EXPECT_EQ(noScreen.status, 1);
  EXPECT_NE(noScreen.err.find("error|application|Failed to initialise screen\n"), std::string::npos) << noScreen.err;

  const Outcome noSchema = jview({"-jheadless", "-d", "missing.jgs", scene_});
  EXPECT_EQ(noSchema.status, 1);
  EXPECT_EQ(noSchema.err, "error|application|cannot open file missing.jgs\n");

  // This database opens without trouble but holds neither a camera nor a zone to start from.
  const Outcome nothingToSee = jview({"-jheadless", database("bare", "bare.j")});
  EXPECT_EQ(nothingToSee.status, 1);
  EXPECT_EQ(nothingToSee.err, "error|application|Can't find a camera or a zone.\n");
}

// Three different keys are pressed for the help, each released on the tick after its press. The
// text appears three times in all, so a release prints nothing.
TEST_F(ViewerProgram, HelpKeysLogTheHelpTextAndTheQuitKeyEndsTheRun) {
  // No tick limit: only the quit key ends this run.
  const Outcome outcome = jview({"-jheadless", "-jstep", "0.25", "-jkeys",
                                 "2+0x68,3-0x68,4+0x2F,4-0x2F,5+0xFFBE,6-0xFFBE,7+0x71", scene_});
  EXPECT_EQ(outcome.status, 0);
  // The first copy is turned into a string, as two char arrays cannot be joined with a plus.
  EXPECT_EQ(outcome.err, std::string(kHelp) + kHelp + kHelp);
}

// Each key is pressed and released within one tick, on ticks 2 to 8, and the run of 10 ticks
// leaves time for the last.
TEST_F(ViewerProgram, MListsTheAnimationsWithTheirSegmentsAndTheChoiceLogsWhatIsTyped) {
  // m; then c, 7, backspace twice (the second on an empty input), 1 and return.
  const Outcome outcome = headless({"-jkeys",
                                    "2+0x6D,2-0x6D,3+0x63,3-0x63,4+0x37,4-0x37,5+0xFF08,5-0xFF08,6+0xFF08,"
                                    "6-0xFF08,7+0x31,7-0x31,8+0xFF0D,8-0xFF0D"},
                                   "10");
  EXPECT_EQ(outcome.status, 0);
  // A segment is shown as the animation's number, a dot and its own number, so "0.1" is Door's
  // second; Lift has none. After c come the prompt and the 7 that was typed. Each backspace logs
  // the prompt again, also when nothing is left to erase. Then 1 is logged, and return reports the
  // choice.
  EXPECT_EQ(outcome.err,
            "info|application|Animations:\n"
            "info|application|0 Door\n"
            "info|application|  0.0 open\n"
            "info|application|  0.1 close\n"
            "info|application|1 Lift\n"
            "info|application|Choose Animation: \n"
            "info|application|7\n"
            "info|application|Choose Animation: \n"
            "info|application|Choose Animation: \n"
            "info|application|1\n"
            "info|application|chosen 1\n");
}

// The shot is the window's size, shows the colour at its centre (within a tolerance for each channel) and the
// clear colour, black, in its corners.
void expectScreenshot(const std::string& path, unsigned int width, unsigned int height, unsigned int colour) {
  const JServerTest::Picture picture = JServerTest::readPng(path);
  // The size is settled first, because the pixels looked up below are worked out from it.
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  const unsigned int centre = picture.at(width / 2, height / 2);
  // The shifts pick out red, green and blue, leaving the top byte aside. For 0x2080E0 that means
  // 32, 128 and 224, each within 8.
  for (const unsigned int shift : {16u, 8u, 0u}) {
    EXPECT_NEAR(static_cast<int>(centre >> shift & 0xFF), static_cast<int>(colour >> shift & 0xFF), 8)
        << std::hex << centre;
  }
  // The corners are compared exactly, as nothing but the clear colour should reach them: opaque
  // black.
  for (const auto& corner : {std::pair{0u, 0u}, {width - 1, 0u}, {0u, height - 1}, {width - 1, height - 1}}) {
    EXPECT_EQ(picture.at(corner.first, corner.second), 0xFF000000u) << corner.first << "," << corner.second;
  }
}

TEST_F(ViewerProgram, TheHeadlessScreenshotShowsTheTexturedWallInTheMiddleAndTheClearColourInTheCorners) {
  const std::string textured = database("textured", "textured.j");
  // Eight fixed steps make two seconds before the last frame is written, the same on each run
  // whatever the machine's speed.
  const Outcome outcome =
      jview({"-jheadless", "-jstep", "0.25", "-jticks", "8", "-jscreenshot", "shot.png", "-g", "320", "240", textured});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expectScreenshot(file("shot.png"), 320, 240, 0x2080E0u);
}

// The demo's sample database, imported by the data shell from the sample scene, and viewed headless: its crate
// in the middle of the window, the clear colour round it.
class SampleView : public ViewerProgram {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ViewerProgram::SetUp());
    // The path is quoted inside the command, so a folder name with a blank in it stays one
    // argument for the shell's importXML.
    const std::string import = std::string("importXML \"") + SAMPLE_SCENE + "\"";
    ASSERT_EQ(spawn(JDS_PROGRAM, {"newfile", "sample.j", "-c", import}).status, 0);
  }

  // The last of twelve frames in a window of that size, after the keys.
  JServerTest::Picture shot(unsigned int width, unsigned int height, const std::string& keys) {
    // The key scripts used with this end by tick 7, which leaves several frames for the view to
    // settle before the twelfth is saved.
    std::vector<std::string> arguments{"-jheadless", "-jstep", "0.25", "-jticks", "12", "-jscreenshot", "sample.png",
                                       "-g", std::to_string(width), std::to_string(height), "sample.j"};
    // The keys go in at the front, since the database has to remain the last argument.
    if (!keys.empty()) arguments.insert(arguments.begin(), {"-jkeys", keys});
    const Outcome outcome = jview(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return JServerTest::readPng(file("sample.png"));
  }
};

// The crate's wood: more red than green, more green than blue. The statistics and messages are white or green.
bool wooden(unsigned int pixel) {
  // A pixel of (120,80,40) counts as wood. White fails because its red is not above its green, and
  // the threshold of 24 keeps out nearly black pixels whose small differences mean nothing.
  const unsigned int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  return red > 24 && red > green && green > blue;
}

// The bounding box of the crate's pixels: x0, y0, x1, y1 (inclusive); empty when there are none.
std::vector<unsigned int> crateBox(const JServerTest::Picture& picture) {
  std::vector<unsigned int> box;
  for (unsigned int y = 0; y < picture.height; ++y) {
    for (unsigned int x = 0; x < picture.width; ++x) {
      // Any wood-coloured pixel stretches the box, wherever it lies, so the result is the crate's
      // only as long as nothing else in the picture has such a colour.
      if (!wooden(picture.at(x, y))) continue;
      if (box.empty()) box = {x, y, x, y};
      // The first hit gives a box of one pixel, and later ones widen it: {10,5,10,5} meeting the
      // pixel (8,6) becomes {8,5,10,6}.
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

TEST_F(SampleView, TheCrateShowsItsPlanksInTheMiddle) {
  // The key is x, which displays the position, so the picture is taken after a message has been
  // asked for as well.
  const JServerTest::Picture picture = shot(640, 480, "4+0x78,4-0x78");
  ASSERT_EQ(picture.width, 640u);
  ASSERT_EQ(picture.height, 480u);
  for (const auto& corner : {std::pair{0u, 0u}, {639u, 0u}, {0u, 479u}, {639u, 479u}}) {
    EXPECT_EQ(picture.at(corner.first, corner.second), 0xFF000000u) << corner.first << "," << corner.second;
  }
  const std::vector<unsigned int> box = crateBox(picture);
  ASSERT_EQ(box.size(), 4u);
  // The window's centre has to lie strictly inside the box on both axes; the crate need not be
  // exactly centred.
  EXPECT_TRUE(box[0] < 320 && 320 < box[2] && box[1] < 240 && 240 < box[3]) << "the crate about the middle";
  // Counts the distinct colours inside the box. A texture drawn from its smallest, averaged level
  // would leave only a few, so 200 or more shows that its detail is there.
  std::set<unsigned int> colours;
  for (unsigned int y = box[1]; y <= box[3]; ++y) {
    for (unsigned int x = box[0]; x <= box[2]; ++x) colours.insert(picture.at(x, y));
  }
  EXPECT_GE(colours.size(), 200u) << "the texture's top levels, not one colour";
}

// One window shape per case: each case views the sample four times.
class SampleViewShape : public SampleView, public ::testing::WithParamInterface<std::pair<unsigned int, unsigned int>> {};

// A square face has to stay square on the screen whatever the window's proportions. A view mode
// that ignored the window's aspect would stretch the crate, most plainly at 1280 by 480. The
// presses sit on ticks of their own, so each one counts as a step.
TEST_P(SampleViewShape, TheCrateSeenFaceOnIsSquareInEveryViewMode) {
  // Each w steps the view mode: camera, camera path, wide, normal; the viewer starts in the wide view.
  const std::pair<const char*, std::string> modes[] = {
      {"wide", ""},
      {"camera", "4+0x77,4-0x77"},
      {"camera path", "4+0x77,4-0x77,5+0x77,5-0x77"},
      {"normal", "4+0x77,4-0x77,5+0x77,5-0x77,6+0x77,6-0x77,7+0x77,7-0x77"}};
  const auto [width, height] = GetParam();
  for (const auto& [mode, keys] : modes) {
    const std::vector<unsigned int> box = crateBox(shot(width, height, keys));
    // Stops here when no crate was found, since the empty box has no corners to subtract.
    ASSERT_EQ(box.size(), 4u) << mode;
    // Both ends of the box are inclusive, hence the added one: from 300 to 339 is 40 pixels.
    const int across = static_cast<int>(box[2] - box[0]) + 1, down = static_cast<int>(box[3] - box[1]) + 1;
    // A crate of a few pixels would pass the comparison below whatever its shape, so it must first
    // be large enough. The two pixels of slack there are for the rounding of its edges.
    EXPECT_GT(down, 20) << mode;
    EXPECT_NEAR(across, down, 2) << mode;
  }
}

// Two windows of 4:3 and one twice as wide as the first. With four view modes each, that makes
// twelve runs of the viewer.
INSTANTIATE_TEST_SUITE_P(WindowShapes, SampleViewShape,
                         ::testing::Values(std::pair{640u, 480u}, std::pair{800u, 600u}, std::pair{1280u, 480u}),
                         [](const auto& shape) {
                           // Names each case by its window, such as 640x480, instead of a bare
                           // index. Test names may hold only letters, digits and underscores, so
                           // the sizes are joined by an x.
                           return std::to_string(shape.param.first) + "x" + std::to_string(shape.param.second);
                         });

}  // namespace
