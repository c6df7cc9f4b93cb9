// Every test of the library runs with a configuration store of its own process and one application object.
#include <QtWidgets/QApplication>

#include <memory>

#include "jkit_testing/config_environment.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { application_ = std::make_unique<QApplication>(argumentCount_, arguments_); }
  void TearDown() override { application_.reset(); }

 private:
  int argumentCount_ = 1;
  char name_[17] = "jejwidgets_tests";
  char* arguments_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);
::testing::Environment* const kApplication = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
