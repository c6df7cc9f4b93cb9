// The hearts' parameter files: their lookup beside the scene, in the current folder and by the scene's name,
// with the info lines of each failed try; the line syntax; the words for true and false, the reserved words and
// the export flags; level-of-detail information found, taken from the first entry or zero; and the markups,
// control points among them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "builder_scene.h"
#include "jserver/list.h"
#include "jserver/lodholder.h"
#include "parameter_file.h"

namespace {

using MayaExportTesting::AllLines;
using MayaExportTesting::BuilderTest;
using MayaExportTesting::linesWith;

// What one splitParameterLine call gave, held as std::string so that a row of the case table and a
// result compare by value. Key and value mean something only while has is true.
struct Split {
  bool has;
  std::string key, value;
};

// logStats fills four counts at once, and the other three are dropped. The figure is the log's own
// total and not a difference, so a test that expects a fixed number needs a log that began its
// count at zero.
unsigned int errorsLogged() {
  unsigned int errors = 0, warnings = 0, infos = 0, debugs = 0;
  Utils::Log::theLog()->logStats(errors, warnings, infos, debugs);
  return errors;
}

Split split(const std::string& line, bool blankSeparates) {
  char buffer[kParameterLineLength] = {};
  // std::string::copy writes no terminator. The zero-filled buffer supplies it, which is why at
  // most one character less than the buffer's size is copied.
  line.copy(buffer, sizeof buffer - 1);
  MString key, value;
  const bool has = JBuilder().splitParameterLine(buffer, key, value, sizeof buffer, blankSeparates);
  return Split{has, key.text(), value.text()};
}

TEST(ParameterLines, SplitAtTheFirstColonElseEqualsElseABlankWhereAllowed) {
  struct Case {
    const char* line;
    bool blank;
    Split expected;
  };
  // The kind of separator decides before its position does: in "path = C:\x" the colon wins
  // although the equals sign comes first, so the key is "path = C". An empty value is accepted, as
  // in "key:", but an empty key is not, as in ": value". Where a blank may not separate, a line
  // without colon or equals sign is all key.
  const Case cases[] = {
      {"lodinfo: house 10 0.5", true, {true, "lodinfo", "house 10 0.5"}},
      {"lodinfo house 10 0.5", true, {true, "lodinfo", "house 10 0.5"}},
      {"lodinfo house 10 0.5", false, {true, "lodinfo house 10 0.5", ""}},
      {"  walk =  10-20  ", false, {true, "walk", "10-20"}},
      {"path = C:\\x", false, {true, "path = C", "\\x"}},
      {"heartSeparate", false, {true, "heartSeparate", ""}},
      {"key:", false, {true, "key", ""}},
      {"# lodinfo: house 10 0.5", true, {false, "", ""}},
      {"", true, {false, "", ""}},
      {" \t ", true, {false, "", ""}},
      {": value", false, {false, "", ""}},
      {"  = value", false, {false, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Split got = split(c.line, c.blank);
    EXPECT_EQ(got.has, c.expected.has);
    // For a refused line the table gives no key or value to hold the call to, so only the flag is
    // compared.
    if (!c.expected.has) continue;
    EXPECT_EQ(got.key, c.expected.key);
    EXPECT_EQ(got.value, c.expected.value);
  }
}

TEST(ParameterLines, ALongLineKeepsItsFirst511CharactersAndTheRestOfItIsSkipped) {
  // The five letters and signs of "walk:", its blank and 505 ones make 511 characters, one less
  // than the buffer to leave room for the terminator. The other 95 ones and "-2" have to be
  // dropped up to the line feed, or the next read would return them in place of "run: 3-4".
  std::istringstream file("walk: " + std::string(600, '1') + "-2\nrun: 3-4\nlast: 5-6");
  char line[kParameterLineLength];
  ASSERT_TRUE(readParameterLine(file, line, sizeof line));
  EXPECT_EQ(std::string(line), "walk: " + std::string(505, '1'));
  ASSERT_TRUE(readParameterLine(file, line, sizeof line));
  EXPECT_STREQ(line, "run: 3-4");
  ASSERT_TRUE(readParameterLine(file, line, sizeof line));
  EXPECT_STREQ(line, "last: 5-6") << "a last line without its line feed";
  // The end of the file is reported again on a further call, so a reading loop may ask once more
  // without getting the last line twice.
  EXPECT_FALSE(readParameterLine(file, line, sizeof line));
  EXPECT_FALSE(readParameterLine(file, line, sizeof line));
}

TEST(ParameterWords, BoolWordsReservedWordsAndExportFlags) {
  for (const char* yes : {"yes", "TRUE", "y", "T", "1"}) {
    // Starts as the opposite of the expected answer, so a parse that returns true without storing
    // anything fails here. The loop for the other words does the same.
    bool value = false;
    EXPECT_TRUE(parseBoolWord(yes, value) && value) << yes;
  }
  for (const char* no : {"No", "false", "N", "f", "0"}) {
    bool value = true;
    EXPECT_TRUE(parseBoolWord(no, value) && !value) << no;
  }
  // An unknown word must leave the variable alone, so that a caller's default survives it.
  bool untouched = true;
  EXPECT_FALSE(parseBoolWord("on", untouched));
  EXPECT_TRUE(untouched);

  const JBuilder builder;
  // Reserved words match in any case but only as whole words: "end" is refused here, while "ends"
  // passes as a segment name below.
  for (const char* reserved : {"end", "LODINFO", "visible", "defbbox", "controlpoint", "EpsQuality", "heartseparate"}) {
    EXPECT_FALSE(builder.isSegmentName(reserved)) << reserved;
  }
  for (const char* segment : {"walk", "$rate", "mesh", "skin", "ends"}) EXPECT_TRUE(builder.isSegmentName(segment));

  // The mask records which flags were set at all and the value what they were set to. Collider
  // goes on and then off, so its bit stays in the mask and leaves the value; lightable, only ever
  // set to false, is in the mask alone. The unknown word "defbbox" returns false and changes
  // neither.
  ExportInfo info;
  EXPECT_TRUE(builder.setExportFlag(info, "Visible", true));
  EXPECT_TRUE(builder.setExportFlag(info, "collider", true));
  EXPECT_TRUE(builder.setExportFlag(info, "lightable", false));
  EXPECT_TRUE(builder.setExportFlag(info, "collider", false));
  EXPECT_FALSE(builder.setExportFlag(info, "defbbox", true));
  EXPECT_EQ(info.mask, ExportInfo::kVisible | ExportInfo::kCollider | ExportInfo::kLightable);
  EXPECT_EQ(info.value, ExportInfo::kVisible);
}

class ParameterFiles : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    ASSERT_EQ(mkdir(path("scenes").c_str(), 0755), 0);
    // No such file is written in these tests. The lookup needs only its folder, "scenes", and its
    // name, which turns into "level.txt".
    builder_.setMayaFile((path("scenes") + "/level.mb").c_str());
  }
  JBuilder builder_;
};

TEST_F(ParameterFiles, FoundBesideTheSceneThenInTheCurrentFolderThenByTheScenesNameWithAnInfoLinePerFailure) {
  char previous[4096];
  // The current folder belongs to the whole process, so it is remembered here and put back at the
  // end of the test.
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const std::string scenes = path("scenes") + "/";
  // All four places hold a file at first, so the order of the search decides which one is found.
  // The one beside the scene is spelled "CAR.txt" although "car.txt" is asked for, which shows
  // that the lookup there ignores case.
  for (const std::string& file : {scenes + "CAR.txt", path("car.txt"), scenes + "level.txt", path("level.txt")}) {
    writeFile(file, "lodinfo: car 1 1\n");
  }
  const std::string failed = "info|exporter|Failed to open parameter file '";
  struct Step {
    std::string removed, found;
    std::vector<std::string> said;
  };
  // Each step removes the file that the step before it found, so the next place is used and the
  // info lines grow by one. A step lists all the failures expected of its own call, not just the
  // new one.
  const Step steps[] = {
      {"", scenes + "CAR.txt", {}},
      {scenes + "CAR.txt", "car.txt", {failed + scenes + "car.txt' trying to open 'car.txt'"}},
      {path("car.txt"), scenes + "level.txt", {failed + scenes + "car.txt' trying to open 'car.txt'",
                                                failed + "car.txt' trying to open '" + scenes + "level.txt'"}},
      {scenes + "level.txt", "level.txt", {failed + scenes + "car.txt' trying to open 'car.txt'",
                                            failed + "car.txt' trying to open '" + scenes + "level.txt'",
                                            failed + scenes + "level.txt' trying to open 'level.txt'"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.found);
    if (!step.removed.empty()) {
      ASSERT_EQ(unlink(step.removed.c_str()), 0);
    }
    const AllLines lines;
    std::istringstream stream;
    ASSERT_TRUE(builder_.openParameterFile(stream, "car.txt"));
    // The path is reported in the spelling that was asked for: with "CAR.txt" on the disk, it
    // still ends in "car.txt".
    EXPECT_EQ(builder_.paramFilePath.text(), step.found == scenes + "CAR.txt" ? scenes + "car.txt" : step.found);
    std::string line;
    EXPECT_TRUE(std::getline(stream, line) && line == "lodinfo: car 1 1");
    EXPECT_EQ(lines.exporter(), step.said);
  }
  // Now none of the four is left: the call fails, the remembered path is emptied, and one closing
  // line sums up the failure.
  ASSERT_EQ(unlink(path("level.txt").c_str()), 0);
  const AllLines lines;
  std::istringstream stream;
  EXPECT_FALSE(builder_.openParameterFile(stream, "car.txt"));
  EXPECT_EQ(builder_.paramFilePath.text(), "");
  EXPECT_EQ(linesWith(lines.exporter(), "info|exporter|Failed to find a parameter file "), 1u);
  EXPECT_FALSE(builder_.openParameterFile(stream, "../scenes/car.txt")) << "a name with a folder is not looked for";
  ASSERT_EQ(chdir(previous), 0);
}

TEST_F(ParameterFiles, ExportFlagsSetWhatTheirMaskHoldsAndLeaveTheRest) {
  ASSERT_TRUE(builder_.setUpCreatorConcepts());
  J::Instance cube;
  ASSERT_EQ(builder_.createCubeInstance("cube", J::Group::create("holder", J::Database()), cube), 0u);
  // The flag's own default is noted before anything is applied, because the check below is that a
  // flag outside the mask keeps whatever it had.
  const bool intersectable = cube.intersectable();
  ExportInfo info;
  // Together with the next call, the mask holds visible, lightable and collider, and the value
  // holds collider alone, so applying it turns two flags off and one on.
  for (const char* flag : {"visible", "lightable"}) builder_.setExportFlag(info, flag, false);
  builder_.setExportFlag(info, "collider", true);
  builder_.applyExportInfo(info.mask, info.value, cube);
  EXPECT_FALSE(cube.visible());
  EXPECT_FALSE(cube.lightable());
  EXPECT_TRUE(cube.collider());
  EXPECT_EQ(cube.intersectable(), intersectable) << "not in the mask";
  J::Geom geom = cube.geom();
  // The same info is used again. Visible changes from false to true and its mask bit was set
  // already, so the geom gets visible and collider on and lightable off.
  builder_.setExportFlag(info, "visible", true);
  builder_.applyExportInfo(info.mask, info.value, geom);
  EXPECT_TRUE(geom.visible());
  EXPECT_TRUE(geom.collider());
}

TEST_F(ParameterFiles, LodInfoIsTakenByNameElseFromTheFirstEntryWithAnErrorElseZero) {
  // Five lines lead to three entries. "lodinfo shed 10" is dropped because it has a range but no
  // time, and the walk line is none of this reader's business. The key is accepted in capitals,
  // and with a colon, an equals sign or a blank after it. The 7 on the tree line is an optional
  // further number.
  writeFile(path("scenes/house.txt"), "# ranges\nlodinfo: house 10 0.5\nlodinfo tree 20 1.5 7\nlodinfo shed 10\n"
                                      "LODINFO=barn 30 2\nwalk: 1-2\n");
  EXPECT_FALSE(builder_.readLodInfo("none.txt"));
  ASSERT_TRUE(builder_.readLodInfo("house.txt"));
  ASSERT_EQ(builder_.lodInfos.size(), 3u);
  EXPECT_EQ(builder_.lodInfos[1].name, "tree");
  EXPECT_FLOAT_EQ(builder_.lodInfos[1].fourth, 7.0f);
  EXPECT_EQ(builder_.lodInfos[2].name, "barn");
  J::LodHolder holder = J::LodHolder::create("holder", J::Database());
  struct Case {
    const char* holder;
    float range, time;
    const char* said;
  };
  // The holder's name is looked up without its "LOD" ending. "treeLOD" finds tree's 20 and 1.5;
  // "dogLOD" has no entry and gets 10 and 0.5 from house, the first in the file, with an error in
  // the log.
  const Case cases[] = {
      {"treeLOD", 20.0f, 1.5f, "info|exporter|lodinfo found for 'tree'"},
      {"dogLOD", 10.0f, 0.5f, "error|exporter|lodinfo NOT found for dog using 'house'"},
  };
  for (const Case& c : cases) {
    const AllLines lines;
    builder_.applyLodInfo(c.holder, holder);
    EXPECT_FLOAT_EQ(holder.lodRange(), c.range) << c.holder;
    EXPECT_FLOAT_EQ(holder.lodTransitionTime(), c.time) << c.holder;
    EXPECT_EQ(linesWith(lines.exporter(), c.said), 1u) << c.holder;
  }
  // With no entries there is no first one to fall back on. The holder still has house's 10 and 0.5
  // from the loop, so the zeros show that its values are overwritten and not merely left unset.
  builder_.lodInfos.clear();
  const AllLines lines;
  builder_.applyLodInfo("dogLOD", holder);
  EXPECT_FLOAT_EQ(holder.lodRange(), 0.0f);
  EXPECT_FLOAT_EQ(holder.lodTransitionTime(), 0.0f);
  EXPECT_EQ(linesWith(lines.exporter(), "error|exporter|lodinfo NOT found for dog setting zero"), 1u);
  // Expects the error of this last call alone and not the one that the dogLOD case logged before
  // it, so the count has to start afresh between the two.
  EXPECT_EQ(errorsLogged(), 1u);
}

TEST_F(ParameterFiles, MarkupsNeedAGroupAndAControlPointTakesTheGroupsChildren) {
  const J::Group arm = J::Group::create("arm_grp", J::Database());
  const J::Group leg = J::Group::create("leg_grp", J::Database());
  // A child of leg, there to show what the control point does to the children that a group already
  // has.
  const J::Group foot = J::Group::create("foot", leg, J::Database());
  // Three lines are good and three are not: "x" has no separator, "," has one but names no group,
  // and "nosuch" is no group in the database. A dash and a comma both separate the markup from its
  // group, and "bindpoint" makes an ordinary markup.
  writeFile(path("scenes/dog.txt"), "markup = arm - arm_grp\nbindpoint: hand,arm_grp\nmarkup = x\nmarkup = ,\n"
                                    "markup: y, nosuch\ncontrolpoint = paw, leg_grp\nwalk: 0-10\n");
  HeartRecord heart;
  const AllLines lines;
  builder_.readMarkups("dog.txt", heart);
  ASSERT_EQ(heart.markups.size(), 3u);
  EXPECT_STREQ(heart.markups[0].markupName, "arm");
  EXPECT_STREQ(heart.markups[0].groupName, "arm_grp");
  EXPECT_STREQ(heart.markups[1].markupName, "hand");
  EXPECT_FALSE(heart.markups[1].controlPoint);
  EXPECT_TRUE(heart.markups[2].controlPoint);
  // The control point is a new group, named after the old one with "_controlpoint" added and put
  // between it and its children: leg, then the point, then foot.
  const J::Group point = J::Group::find("leg_grp_controlpoint");
  ASSERT_TRUE(point.valid());
  EXPECT_EQ(foot.parent(), point);
  EXPECT_EQ(point.parent(), leg);
  // One entry is added for each markup, without a check for repeats, so arm stands there twice.
  // The control point adds both leg and the new group under it.
  EXPECT_EQ(heart.groups, (std::vector<J::Group>{arm, arm, leg, point}));
  const std::vector<std::string> said = lines.exporter();
  EXPECT_EQ(linesWith(said, "warning|exporter|Ignoring markup setting 'markup', no bindGroup found"), 1u);
  EXPECT_EQ(linesWith(said, "warning|exporter|Ignoring markup setting 'markup', no separator found"), 1u);
  EXPECT_EQ(linesWith(said, "warning|exporter|Can't find markup group 'nosuch' - not creating markup"), 1u);
  // Unusable markup lines are warnings. The distinction matters because the converter can turn a
  // logged error into a failed export.
  EXPECT_EQ(errorsLogged(), 0u);
}

}  // namespace
