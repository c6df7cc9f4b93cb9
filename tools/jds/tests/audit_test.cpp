// The long form of the class audit traces each object in the store's "database" category and leaves that
// category off afterwards, whatever it was before.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "jds/command_language.h"
#include "jserver/database.h"
#include "jserver/zone.h"
#include "jutils/log.h"

namespace {

TEST(AuditTest, TheLongFormTracesEachObjectAndLeavesTheDatabaseCategoryOffAtLevelZero) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-audit-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on pattern holds the real folder name.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  {
    // Declared in the inner block so that this handle is gone before the folder is removed.
    const J::Database database = J::Database::open((pattern + "/world.j").c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(J::Zone::create("hall", database).valid());
    Utils::Log& log = *Utils::Log::theLog();
    const int category = log.getCategory("database");
    // Switched on and raised to 5 first; otherwise the checks for off and level 0 could pass
    // without the audit changing anything.
    log.setEnabled(category, true);
    log.setLevel(category, 5);
    ASSERT_TRUE(parseCommand("audit zone long"));
    ::testing::internal::CaptureStdout();
    executeCommand(currentCommand());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("class zone\n################ AUDIT For "), std::string::npos) << printed;
    // The zone "hall" is the only object of its class here, so its own size and the total are both
    // 64.
    EXPECT_NE(printed.find("\n\nTotal Size = 64\n1 objects totaling 64\n"), std::string::npos) << printed;
    EXPECT_FALSE(log.enabled(category));
    EXPECT_EQ(log.level(category), 0);
  }
  std::filesystem::remove_all(pattern);
}

}  // namespace
