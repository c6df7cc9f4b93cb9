/*
 * Checks the registry through its public functions: exact matching, precedence of duplicates,
 * loading by name and the one-time load after a miss. The tests share the process's one registry,
 * from which nothing is removed, so their drivers are static and each test files or loads names of
 * its own. Only the last test turns the setting on, after SetUp has put it to 0.
 */
#include "jdevices/driver_manager.h"

#include <gtest/gtest.h>

#include "jkit_testing/config_environment.h"
#include "jsys/config.h"

namespace {

// GoogleTest owns the environment; the constant is there so that the call runs during static
// initialisation.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// The kit's driver libraries stay unloaded unless a test asks for them.
class DriverManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0); }
};

class NamedDriver : public J::Driver {
 public:
  explicit NamedDriver(const char* name) : J::Driver(name) {}
};

TEST_F(DriverManagerTest, LooksUpExactNamesWithinTheirKind) {
  // Static because the registry keeps the bare pointers after the test ends, and later searches of
  // the same kind still read these names.
  static NamedDriver sound("Mixer");
  static NamedDriver display("Mixer");
  J::DriverManager::add("Sound", &sound);
  EXPECT_EQ(J::DriverManager::lookup("Sound", "Mixer"), &sound);
  EXPECT_EQ(J::DriverManager::lookup("Display", "Mixer"), nullptr);
  J::DriverManager::add("Display", &display);
  EXPECT_EQ(J::DriverManager::lookup("Display", "Mixer"), &display);
  EXPECT_EQ(J::DriverManager::lookup("Sound", "Mixer"), &sound);
  EXPECT_EQ(J::DriverManager::lookup("Sound", "mixer"), nullptr);
  EXPECT_EQ(J::DriverManager::lookup("Sound", "Mixer "), nullptr);
  EXPECT_EQ(J::DriverManager::lookup("Input", "Nobody"), nullptr);
}

TEST_F(DriverManagerTest, TheFirstDriverOfANameStaysFound) {
  static NamedDriver first("Twice");
  static NamedDriver second("Twice");
  J::DriverManager::add("OS", &first);
  J::DriverManager::add("OS", &second);
  EXPECT_EQ(J::DriverManager::lookup("OS", "Twice"), &first);
}

TEST_F(DriverManagerTest, ADriverLibraryLoadedByNameRegistersItsDrivers) {
  // The miss beforehand proves that the load below is what registers the drivers.
  EXPECT_EQ(J::DriverManager::lookup("Display", "Probe"), nullptr);
  ASSERT_TRUE(J::DriverManager::loadLibrary("jdevicesprobe"));
  J::Driver* display = J::DriverManager::lookup("Display", "Probe");
  J::Driver* sound = J::DriverManager::lookup("Sound", "Probe");
  ASSERT_NE(display, nullptr);
  ASSERT_NE(sound, nullptr);
  EXPECT_NE(display, sound);
  EXPECT_EQ(J::DriverManager::lookup("Input", "Probe"), nullptr);
  // Loading it again keeps the drivers it registered the first time.
  ASSERT_TRUE(J::DriverManager::loadLibrary("jdevicesprobe"));
  EXPECT_EQ(J::DriverManager::lookup("Display", "Probe"), display);
}

TEST_F(DriverManagerTest, RefusesNamesWithSeparatorsAndLibrariesThatAreMissing) {
  // The name check refuses these before any load is tried.
  for (const char* name : {"../lib/jdevicesprobe", "sub/jdevicesprobe", "sub\\jdevicesprobe", "/jdevicesprobe", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(J::DriverManager::loadLibrary(name));
  }
  EXPECT_FALSE(J::DriverManager::loadLibrary(nullptr));
  // This name passes the check, so the failure comes from the load itself.
  EXPECT_FALSE(J::DriverManager::loadLibrary("jdevicesnosuchdriver"));
}

TEST_F(DriverManagerTest, AMissLoadsTheKitsDriverLibrariesOnceWhenTheSettingAllowsIt) {
  // This miss happens with the setting at 0 and must leave the single load unspent, or the lookup
  // of "Win32" below would find nothing.
  EXPECT_EQ(J::DriverManager::lookup("OS", "Win32"), nullptr);
  JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 1);
  J::Driver* os = J::DriverManager::lookup("OS", "Win32");
  ASSERT_NE(os, nullptr);
  EXPECT_NE(J::DriverManager::lookup("Input", "Win32"), nullptr);
  // The load is spent by now, so this miss returns null after one search.
  EXPECT_EQ(J::DriverManager::lookup("OS", "NoSuchSystem"), nullptr);
}

}  // namespace
