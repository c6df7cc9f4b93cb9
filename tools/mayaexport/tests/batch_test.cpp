// Batch files and output names: empty lines and line ends skipped, long lines read whole, -o for the first file
// only, outputs beside their Maya files with the extension of the last path component replaced, relative names
// made absolute against the working folder, and the summary and exit 1 after the first file that fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_names.h"
#include "maya_fixture.h"

namespace {

using MayaExportTesting::MayaTest;
using MayaExportTesting::ProgramRun;
using MayaExportTesting::exists;

class Batch : public MayaTest {};

TEST(FileNames, BatchLinesOutputNamesAndAbsolutePaths) {
  // Far longer than a usual fixed line buffer, so a reader that cuts lines would split the name.
  const std::string longName(5000, 'x');
  // Text between a carriage return and the next newline is dropped, and the last line counts even
  // without a newline.
  EXPECT_EQ(batchFileNames("a.mb\r\n\r\n\nb.mb\n" + longName + "\rignored\nlast"),
            (std::vector<std::string>{"a.mb", "b.mb", longName, "last"}));
  EXPECT_TRUE(batchFileNames("\n\r\n\r").empty());
  // A dot in a folder name is no extension, with either kind of separator, and of several dots in
  // the file name only the last one counts.
  const std::pair<const char*, const char*> outputs[] = {
      {"/s/car.mb", "/s/car.j"},          {"/s/car", "/s/car.j"},
      {"/s/scenes.v2/car", "/s/scenes.v2/car.j"}, {"C:\\scenes.v2\\car", "C:\\scenes.v2\\car.j"},
      {"/s/car.old.mb", "/s/car.old.j"},  {"car", "car.j"}};
  for (const auto& [maya, output] : outputs) EXPECT_EQ(defaultOutputName(maya), output) << maya;
  // A leading slash, two leading backslashes or a drive followed by a separator make a name
  // absolute. "C:a.mb" and a single leading backslash don't, so the folder is put in front.
  const std::pair<const char*, const char*> paths[] = {{"/abs/a.mb", "/abs/a.mb"},
                                                       {"\\\\server\\a.mb", "\\\\server\\a.mb"},
                                                       {"C:/a.mb", "C:/a.mb"},
                                                       {"c:\\a.mb", "c:\\a.mb"},
                                                       {"C:a.mb", "/data/C:a.mb"},
                                                       {"sub/a.mb", "/data/sub/a.mb"},
                                                       {"\\single", "/data/\\single"}};
  for (const auto& [name, absolute] : paths) EXPECT_EQ(makeAbsolutePath("/data", name), absolute) << name;
}

TEST_F(Batch, OutputsGoBesideTheirFilesAndMinusOIsTheFirstFilesOnly) {
  // The dot in the folder's name would draw the extension's replacement to the wrong place if the
  // whole path were searched.
  ASSERT_EQ(mkdir(path("scenes.v2").c_str(), 0755), 0);
  writeScene("first.gltf");
  writeScene("scenes.v2/second.gltf");
  writeScene("third.gltf");
  // Mixes both line ends, empty lines, relative and absolute names, and a last line without a
  // newline.
  writeFile(path("list.txt"), "first.gltf\r\n\r\n" + path("scenes.v2/second.gltf") + "\r\n\nthird.gltf");
  const ProgramRun run = convert({"-v", "-b", path("base.j"), "-o", "out.j", "-f", "list.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& found : {std::string("first.gltf"), path("scenes.v2/second.gltf"), std::string("third.gltf")}) {
    EXPECT_NE(run.out.find("info|exporter|Found batch file '" + found + "'\n"), std::string::npos) << found;
  }
  // The relative -o name is made absolute against the test's folder.
  EXPECT_NE(run.out.find("Exporting to J file '" + path("out.j") + "'"), std::string::npos);
  // The full listing also shows what must not be there: no first.j, because -o took its place,
  // while the third file falls back to its default name.
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"first.gltf", "list.txt", "out.j", "scenes.v2", "third.gltf",
                                                   "third.j"}));
  EXPECT_EQ(filesLeft("scenes.v2"), (std::vector<std::string>{"second.gltf", "second.j"}));
}

// The plain file stands first on the command line, yet the listed one is opened first and so
// receives the -o name.
TEST_F(Batch, TheBatchNamesComeBeforeThePlainFile) {
  writeScene("plain.gltf");
  writeScene("listed.gltf");
  writeFile(path("list.txt"), "listed.gltf\n");
  const ProgramRun run = convert({"plain.gltf", "-v", "-b", path("base.j"), "-o", "first.j", "-f", "list.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  // A missing message would give npos and could slip through this comparison; the exit status and
  // the listing show that both files were exported.
  EXPECT_LT(run.out.find("Opening Maya file '" + path("listed.gltf")), run.out.find("Opening Maya file '" +
                                                                                    path("plain.gltf")));
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"first.j", "list.txt", "listed.gltf", "plain.gltf", "plain.j"}));
}

TEST_F(Batch, TheFirstFailedFileEndsTheRunWithTheSummary) {
  writeScene("good.gltf");
  writeScene("after.gltf");
  // The missing file stands between two good ones, to show what happens on either side of the
  // failure.
  writeFile(path("list.txt"), "good.gltf\nmissing.gltf\nafter.gltf\n");
  const ProgramRun run = convert({"-v", "-b", path("base.j"), "-f", "list.txt"});
  EXPECT_EQ(run.status, 1);
  // Compared as the exact end of the output, so nothing of after.gltf may appear once the missing
  // file has been opened.
  const std::string tail = "info|exporter|Opening Maya file '" + path("missing.gltf") +
                           "'...\n"
                           "info|exporter|Shutting down Maya\n"
                           "info|exporter|1 ERROR and 0 WARNINGS reported, see log for details\n"
                           "info|exporter|Exporter finished.\n";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
  // Output finished before the failure stays, and the file after it is never exported.
  EXPECT_TRUE(exists(path("good.j")));
  EXPECT_FALSE(exists(path("after.j")));
  // The same failure without -v: only the exit status reports it on this side, as standard output
  // stays empty.
  const ProgramRun quiet = convert({"-b", path("base.j"), "-f", "list.txt"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "") << "without -v not even the summary";
}

}  // namespace
