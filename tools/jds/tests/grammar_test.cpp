// The command language line by line: each case compares the whole record that the parse leaves, or the
// parser's report when the line does not parse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jds/command_language.h"

namespace {

namespace fs = std::filesystem;

// Null gives a bare none and an empty string gives a pair of quotes, so the two stay distinct.
// Quotes inside the value are not escaped: the value "abc with its leading quote shows two quotes
// in front.
std::string text(const char* value) { return value ? "\"" + std::string(value) + "\"" : "none"; }

// The record in one line: kind, variant, verbose, name, class, arguments, number and options.
std::string describe(const JDSCommand& command) {
  // These three fields are always shown and the others only when set, so a field that is filled by
  // mistake changes the text and fails the comparison. The expected records below depend on this
  // exact wording and order.
  std::string description = "kind " + std::to_string(command.kind) + " variant " +
                            std::to_string(command.variant) + " verbose " + std::to_string(command.verbose);
  if (command.name) description += " name " + text(command.name);
  if (command.asClass) description += " as " + text(command.asClass);
  if (command.argumentCount > 0) {
    description += " arguments";
    // Every position up to the count is shown, null ones included, because the position carries
    // the meaning: "import f mimetype text/plain" has no target, so its second argument reads none
    // and the type stays third.
    for (int i = 0; i < command.argumentCount; ++i) description += " " + text(command.arguments[i]);
  }
  // A number of zero cannot be told from no number here. Others get the six decimals of
  // std::to_string, so 12 reads 12.000000.
  if (command.number != 0.0f) description += " number " + std::to_string(command.number);
  if (command.options) {
    description += " options";
    // The options come in the order of the tree, not of the line: "mip=2 mip = 3 a = (x y)" lists
    // a before mip, and mip once, with its later value.
    Utils::AVLTreeIter<Utils::String, Utils::String> at(*command.options);
    for (bool more = at.first(); more; more = at.next()) {
      description += " " + std::string(at.key()) + "=" + text(at.value());
    }
  }
  return description;
}

// What parsing the line gives: the record's description, or "fails: " and the parser's report.
std::string parsed(const std::string& line) {
  ::testing::internal::CaptureStdout();
  // The record is not freed here; it stays as the current command until the next parse drops it.
  const bool ok = parseCommand(line.c_str());
  const std::string report = ::testing::internal::GetCapturedStdout();
  // The report is added after a successful parse as well, so a line that parses but prints
  // something does not match its expected record.
  return ok ? describe(currentCommand()) + report : "fails: " + report;
}

// The second field holds either a description or the text of a failure, in the form that parsed()
// returns. The wildcard tests use the same type.
struct Case {
  const char* line;
  const char* record;
};

// The whole output is compared, line end included. The form of the report that carries a line
// number is tested separately below.
const char kSyntaxError[] = "fails: ## error: syntax error\n";

// Kinds by number: 1 Show, 2 Import, 3 ImportMime, 4 Compile, 5 List, 6 Help, 7 Size, 8 Link, 9 Delete, 10 Ls,
// 11 Display, 12 Rename, 13 CreateTextureFrom, 14 Let, 15 Property, 16 Query, 17 Qisa, 18 Database, 19 Move,
// 20 Audit, 21 Optimize, 22 ImportXML, 23 ExportXML.
const Case kCases[] = {
    // Keywords are case-sensitive; "root table" is one token however it is spaced, or without "table".
    {"show root table", "kind 1 variant 1 verbose 0"},
    {"show root", "kind 1 variant 1 verbose 0"},
    {"show roottable", "kind 1 variant 1 verbose 0"},
    {"show root \t table", "kind 1 variant 1 verbose 0"},
    {"show Show", "kind 1 variant 0 verbose 0 name \"Show\""},
    {"show portals", "kind 1 variant 2 verbose 0"},
    {"show shows", "kind 1 variant 0 verbose 0 name \"shows\""},
    {"Show x", kSyntaxError},
    {"shows", kSyntaxError},
    {"show clumps", "kind 1 variant 3 verbose 0"},
    {"show clumps long", "kind 1 variant 3 verbose 1"},
    {"show clumptree", "kind 1 variant 5 verbose 0"},
    {"show clump Hall", "kind 1 variant 4 verbose 0 name \"Hall\""},
    {"show clump Hall detail", "kind 1 variant 4 verbose 1 name \"Hall\""},
    {"show clump Hall to Yard", "kind 1 variant 4 verbose 2 arguments \"Hall\" \"Yard\""},
    // Quoted words: a number or a keyword between quotes is a name; a lone quote is part of a bare word.
    {"show 12", kSyntaxError},
    {"show \"12\"", "kind 1 variant 0 verbose 0 name \"12\""},
    {"show \"show\"", "kind 1 variant 0 verbose 0 name \"show\""},
    {"show \"a b\"", "kind 1 variant 0 verbose 0 name \"a b\""},
    {"show \"\"", "kind 1 variant 0 verbose 0 name \"\""},
    {"show \"abc", "kind 1 variant 0 verbose 0 name \"\"abc\""},
    {"show \"a\"b", "kind 1 variant 0 verbose 0 name \"\"a\"b\""},
    // Numbers against words.
    {"optimize 12", "kind 21 variant 0 verbose 0 number 12.000000"},
    {"optimize -0.25", "kind 21 variant 0 verbose 0 number -0.250000"},
    {"optimize .5", "kind 21 variant 0 verbose 0 number 0.500000"},
    {"optimize 12abc", "kind 21 variant 0 verbose 0 arguments \"12abc\""},
    {"optimize 1.", "kind 21 variant 0 verbose 0 arguments \"1.\""},
    {"optimize 1.5x", "kind 21 variant 0 verbose 0 arguments \"1.5x\""},
    {"optimize -", "kind 21 variant 0 verbose 0 arguments \"-\""},
    {"optimize", "kind 21 variant 0 verbose 0"},
    {"optimize clumps", "kind 21 variant 1 verbose 0"},
    {"optimize 2 long", "kind 21 variant 0 verbose 1 number 2.000000"},
    {"optimize long", "kind 21 variant 0 verbose 1"},
    // The long words.
    {"audit x long", "kind 20 variant 0 verbose 1 name \"x\""},
    {"audit x detail", "kind 20 variant 0 verbose 1 name \"x\""},
    {"audit x verbose", "kind 20 variant 0 verbose 1 name \"x\""},
    {"audit", "kind 20 variant 0 verbose 0"},
    {"audit clumps for Hall", "kind 20 variant 1 verbose 0 name \"Hall\""},
    {"list", "kind 5 variant 0 verbose 0"},
    {"list JtMesh", "kind 5 variant 0 verbose 0 name \"JtMesh\""},
    {"long list JtMesh", "kind 5 variant 0 verbose 1 name \"JtMesh\""},
    {"list JtMesh verbose", "kind 5 variant 0 verbose 1 name \"JtMesh\""},
    {"list long", kSyntaxError},
    {"ls", "kind 10 variant 0 verbose 0"},
    {"ls clip", "kind 10 variant 0 verbose 0 arguments \"clip\""},
    {"detail ls", "kind 10 variant 0 verbose 1"},
    {"long ls clip", "kind 10 variant 0 verbose 1 arguments \"clip\""},
    {"ls a b", kSyntaxError},
    // Queries: "q" is "query".
    {"q all", "kind 16 variant 1 verbose 0"},
    {"query all", "kind 16 variant 1 verbose 0"},
    {"query scopes long", "kind 16 variant 2 verbose 1"},
    {"query Door isa", "kind 16 variant 0 verbose 0 arguments \"Door\" \"isa\""},
    {"q Door", "kind 16 variant 0 verbose 0 arguments \"Door\""},
    {"q Door isa verbose", "kind 16 variant 0 verbose 1 arguments \"Door\" \"isa\""},
    {"qisa Door Thing", "kind 17 variant 0 verbose 0 arguments \"Door\" \"Thing\""},
    {"qisa Door Thing long", "kind 17 variant 0 verbose 1 arguments \"Door\" \"Thing\""},
    // Values are numbers as "%f" text or expressions, which run to the last ")" of the line.
    {"let a b 5", "kind 14 variant 2 verbose 0 arguments \"a\" \"b\" \"5.000000\""},
    {"let a b (x y)", "kind 14 variant 2 verbose 0 arguments \"a\" \"b\" \"x y\""},
    {"let a b c", "kind 14 variant 1 verbose 0 arguments \"a\" \"b\" \"c\""},
    {"let a b (x) (y)", "kind 14 variant 2 verbose 0 arguments \"a\" \"b\" \"x) (y\""},
    {"let a b ()", "kind 14 variant 2 verbose 0 arguments \"a\" \"b\" \"\""},
    {"property a b -3", "kind 15 variant 2 verbose 0 arguments \"a\" \"b\" \"-3.000000\""},
    {"property a b c", "kind 15 variant 1 verbose 0 arguments \"a\" \"b\" \"c\""},
    {"let a (b) c", kSyntaxError},
    {"let a b (c", "kind 14 variant 1 verbose 0 arguments \"a\" \"b\" \"c\""},
    // Imports and their options.
    {"import a.wav b.wav", "kind 2 variant 0 verbose 0 arguments \"a.wav b.wav\""},
    {"import f.ttf mip = 8", "kind 2 variant 0 verbose 0 arguments \"f.ttf\" options mip=\"8.000000\""},
    {"import f.ttf mip = (8)", "kind 2 variant 0 verbose 0 arguments \"f.ttf\" options mip=\"8\""},
    {"import f.ttf mip = eight", kSyntaxError},
    {"import f.ttf mip=2 mip = 3 a = (x y)",
     "kind 2 variant 0 verbose 0 arguments \"f.ttf\" options a=\"x y\" mip=\"3.000000\""},
    {"import f.ttf g.ttf as JtFont scale = 12",
     "kind 2 variant 0 verbose 0 as \"JtFont\" arguments \"f.ttf g.ttf\" options scale=\"12.000000\""},
    {"import mip = 8", kSyntaxError},
    {"import f.ttf size = 12", kSyntaxError},
    {"import f* into clip", "kind 2 variant 0 verbose 0 arguments \"f*\" \"clip\""},
    {"import f into clip a = 1", "kind 2 variant 0 verbose 0 arguments \"f\" \"clip\" options a=\"1.000000\""},
    {"import f mimetype text/plain", "kind 3 variant 0 verbose 0 arguments \"f\" none \"text/plain\""},
    {"import f into c mimetype t p = (1)", "kind 3 variant 0 verbose 0 arguments \"f\" \"c\" \"t\" options p=\"1\""},
    {"import a b into c", kSyntaxError},
    {"compile a.jgs b.jgs", "kind 4 variant 0 verbose 0 arguments \"a.jgs b.jgs\""},
    // The other forms.
    {"help", "kind 6 variant 0 verbose 0"},
    {"help x", kSyntaxError},
    {"size JtMesh", "kind 7 variant 0 verbose 0 name \"JtMesh\""},
    {"link", "kind 8 variant 0 verbose 0"},
    {"link JtMesh", "kind 8 variant 0 verbose 0 name \"JtMesh\""},
    {"delete clip", "kind 9 variant 0 verbose 0 name \"clip\""},
    {"delete type JtMesh", "kind 9 variant 1 verbose 0 name \"JtMesh\""},
    {"display Door", "kind 11 variant 0 verbose 0 arguments \"Door\""},
    {"display Group Door", "kind 11 variant 0 verbose 0 arguments \"Door\" \"Group\""},
    {"display a b c", kSyntaxError},
    {"rename a to b", "kind 12 variant 0 verbose 0 arguments \"a\" \"b\""},
    {"rename Group a to b", "kind 12 variant 0 verbose 0 arguments \"a\" \"b\" \"Group\""},
    {"createTextureFrom Wall", "kind 13 variant 0 verbose 0 name \"Wall\""},
    {"database Level1", "kind 18 variant 0 verbose 0 name \"Level1\""},
    {"move Level1 other.j", "kind 19 variant 0 verbose 0 arguments \"Level1\" \"other.j\""},
    {"importXML scene.jml", "kind 22 variant 1 verbose 0 name \"scene.jml\""},
    {"importXML overwrite scene.jml", "kind 22 variant 1 verbose 0 name \"scene.jml\""},
    {"importXML nooverwrite scene.jml", "kind 22 variant 0 verbose 0 name \"scene.jml\""},
    {"exportXML scene.jml", "kind 23 variant 0 verbose 0 name \"scene.jml\""},
    // "binding" is a keyword of no command.
    {"show binding", kSyntaxError},
    {"list binding", kSyntaxError},
    // Comments and what is skipped.
    {"", kSyntaxError},
    {" \t ", kSyntaxError},
    {"// help", kSyntaxError},
    {"# help", kSyntaxError},
    {"help // more", "kind 6 variant 0 verbose 0"},
    {"help # more", kSyntaxError},
    {"show x//y", "kind 1 variant 0 verbose 0 name \"x//y\""},
    {"show (x", "kind 1 variant 0 verbose 0 name \"x\""},
    {"show ) x", "kind 1 variant 0 verbose 0 name \"x\""},
};

// The lines run in table order on the one current record, so anything left over from a line would
// show in the next. EXPECT keeps going after a mismatch, and the streamed line tells which case it
// was.
TEST(GrammarTest, EachLineGivesItsRecord) {
  for (const Case& c : kCases) EXPECT_EQ(parsed(c.line), c.record) << c.line;
}

TEST(GrammarTest, AFailedParseLeavesAnEmptyRecordAndTheNextParseDropsThePrevious) {
  // This line sets two arguments and a verbose of 2, while "help" sets none of them, so a leftover
  // of the first would show in the description of the second.
  ASSERT_TRUE(parseCommand("show clump a to b"));
  ASSERT_TRUE(parseCommand("help"));
  EXPECT_EQ(describe(currentCommand()), "kind 6 variant 0 verbose 0");
  ::testing::internal::CaptureStdout();
  // The stray x comes after the file and the option, so the parse fails late, when parts of the
  // command have already been read; the record must still come out empty.
  EXPECT_FALSE(parseCommand("import f.ttf mip = 8 x"));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(describe(currentCommand()), "kind 0 variant 0 verbose 0");
}

TEST(GrammarTest, LineFeedsCountAndTheReportNamesTheLine) {
  // The count belongs to the whole process and other tests may have raised it, so the checks use
  // differences from this value.
  const int before = scannedLineCount();
  // A line feed separates words as a space does, so the two lines make one command.
  EXPECT_EQ(parsed("show\nx"), "kind 1 variant 0 verbose 0 name \"x\"");
  EXPECT_EQ(scannedLineCount(), before + 1);
  // The first parse read one line feed and this one reads two more before the error, which gives
  // before + 3.
  EXPECT_EQ(parsed("show\n\n12"), "fails: ## error (l." + std::to_string(before + 3) + "): syntax error\n");
}

TEST(GrammarTest, OptionValuesAreFoundByTheirExactName) {
  // ASSERT, because the lookups below mean nothing if the record was not filled.
  ASSERT_TRUE(parseCommand("import f.ttf mip = 8 Name = (Big Font)"));
  // A numeric value comes back as "%f" text, and an expression comes back without its parentheses.
  EXPECT_STREQ(optionValue(currentCommand(), "mip"), "8.000000");
  EXPECT_STREQ(optionValue(currentCommand(), "Name"), "Big Font");
  // Names are case-sensitive: only "Name" was given, so "name" finds nothing and gives null.
  EXPECT_EQ(optionValue(currentCommand(), "name"), nullptr);
  ASSERT_TRUE(parseCommand("import f.ttf"));
  // This record has no options at all, a different case from a missing name among others; the
  // answer is null too, and the mip of the earlier parse is gone.
  EXPECT_EQ(optionValue(currentCommand(), "mip"), nullptr);
}

// Lines drawn from the language's own pieces and from stray bytes: each parses or fails with the one report,
// and leaves nothing behind that the sanitizers would find.
TEST(GrammarTest, ArbitraryLinesParseOrFailCleanly) {
  // The pieces are joined without spaces, so they also run together into other words: "show" and
  // "x" give "showx" unless a blank piece falls between them. "a*" brings in the wildcard
  // expansion, which reads the current folder.
  const char* const pieces[] = {"show", "import", "let", "q", "long", "root table", "=", "(", ")", "\"", "//",
                                "#", "/*", "-", ".5", "12", "x", "as", "into", "mimetype", "\n", " ", "\t",
                                "clump", "to", "\xff", "\r", "binding", "a*"};
  // The seed is fixed and the standard defines the generator's sequence, so each run draws the
  // same lines and a failure can be repeated. The plain remainder is used below because the
  // results of the standard distributions vary between libraries.
  std::mt19937 random(56);
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    // From 0 to 11 pieces; with none the line is empty, which must fail like any other bad line.
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) line += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    ::testing::internal::CaptureStdout();
    const bool ok = parseCommand(line.c_str());
    // The capture ends before the checks, so that their own messages are not swallowed by it.
    const std::string report = ::testing::internal::GetCapturedStdout();
    if (ok) {
      EXPECT_NE(currentCommand().kind, JDSCommand::None) << line;
      EXPECT_EQ(report, "") << line;
      // Frees the record in the round that made it, as the shell does after it has carried out a
      // command.
      freeCommand(currentCommand());
    } else {
      // Only the end of the report is looked for, since a line with line feeds in it can put a
      // line number in the middle.
      EXPECT_NE(report.find("syntax error\n"), std::string::npos) << line;
    }
  }
}

// Gives each test a fresh folder with known files and makes it the current one, so that relative
// patterns can be used and their exact expansion compared.
class WildcardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-wildcards-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The subfolder must exist before the loop, because opening an ofstream does not create
    // folders.
    fs::create_directory(folder_ / "sounds");
    // Each folder gets names that match the tests' patterns and names that do not; "z 2.wav" has a
    // space, which makes the expansion put it in quotes.
    for (const char* name : {"a1.wav", "b.txt", "sounds/x1.wav", "sounds/y.txt", "sounds/z 2.wav"}) {
      // The temporary stream creates an empty file and closes it at once; only the name matters.
      std::ofstream(folder_ / name);
    }
    // A folder whose name fits "x*.wav": the expansion asks for files only, so it must not appear
    // beside x1.wav.
    fs::create_directory(folder_ / "sounds" / "x2.wav");
    // Read before the change on the next line, or the way back would be lost.
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    // The process leaves the folder before deleting it, so that it is not left in a current folder
    // that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  fs::path folder_;
  // The current folder is shared by the whole process, so the tests that run later need it put
  // back.
  fs::path previous_;
};

TEST_F(WildcardTest, FileListsNameTheMatchingFilesWithTheSeparatorAsWritten) {
  // A space follows each match, so "a1.wav " ends in one, and a second word adds its own
  // separator, which makes two in "a1.wav  b.txt". A pattern without a match gives an empty
  // argument, not a syntax error.
  const Case cases[] = {
      {"import a*.wav", "kind 2 variant 0 verbose 0 arguments \"a1.wav \""},
      {"import sounds/x*.wav", "kind 2 variant 0 verbose 0 arguments \"sounds/x1.wav \""},
      {"import sounds\\x*.wav", "kind 2 variant 0 verbose 0 arguments \"sounds\\x1.wav \""},
      {"import \"sounds/z *.wav\"", "kind 2 variant 0 verbose 0 arguments \"\"sounds/z 2.wav\" \""},
      {"import \"a b.txt\" c.txt", "kind 2 variant 0 verbose 0 arguments \"\"a b.txt\" c.txt\""},
      {"import \"a b.txt\" into C", "kind 2 variant 0 verbose 0 arguments \"\"a b.txt\"\" \"C\""},
      {"import a*.wav b.txt", "kind 2 variant 0 verbose 0 arguments \"a1.wav  b.txt\""},
      {"import none*.wav", "kind 2 variant 0 verbose 0 arguments \"\""},
      {"compile sounds/*.txt", "kind 4 variant 0 verbose 0 arguments \"sounds/y.txt \""},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.line), c.record) << c.line;
  // With an absolute pattern the whole folder part is put in front of each match again, unchanged.
  const std::string absolute = (folder_ / "sounds").string() + "/x*.wav";
  EXPECT_EQ(std::string(expandWildcards(absolute.c_str())), (folder_ / "sounds").string() + "/x1.wav ");
  // A word without an asterisk comes back as it is, with no space added and no look at the disk:
  // no plain.wav exists here.
  EXPECT_EQ(std::string(expandWildcards("plain.wav")), "plain.wav");
}

// Adds a second match to the a1.wav of the fixture, so that an expansion that stopped after the
// first would fail.
TEST_F(WildcardTest, EveryMatchIsListed) {
  std::ofstream(folder_ / "a2.wav");
  const std::string expanded(expandWildcards("a*.wav"));
  // The order in which a folder lists its entries is not fixed, so both orders are accepted.
  EXPECT_TRUE(expanded == "a1.wav a2.wav " || expanded == "a2.wav a1.wav ") << expanded;
}

}  // namespace
