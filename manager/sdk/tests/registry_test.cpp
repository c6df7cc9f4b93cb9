// The builder registry on its own: the last registration under both keys wins, a name stands in several
// categories at once, and a category lists its builders in code-unit order of their names, upper case first.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "manager_test_support.h"
#include "plugin_manager_impl.h"

namespace {

using JEditor::Builder;
using ManagerTest::NamedBuilder;

// Builders are registered with a PluginManagerImpl by address and found again by category and
// name, so comparing addresses shows exactly which object the registry kept. Each test makes its
// own registry, and nothing carries over between tests. The helper turns a builder list into names
// in list order, so that the sorting can be checked.
QStringList namesOf(const Utils::Vector<Builder*>& builders) {
  QStringList names;
  for (uint32_t index = 0; index < builders.count(); ++index) names.append(builders[index]->name());
  return names;
}

TEST(Registry, TheLastBuilderRegisteredUnderBothKeysWinsAndIsListedOnce) {
  const Utils::Ref<JEditor::PluginManagerImpl> registry(new JEditor::PluginManagerImpl);
  NamedBuilder first("vesk/test", "dup");
  NamedBuilder second("vesk/test", "dup");
  registry->registerBuilder(&first);
  registry->registerBuilder(&second);
  EXPECT_EQ(registry->findBuilder("vesk/test", "dup"), &second);
  // The second registration replaced the first, so the category doesn't list the name twice.
  EXPECT_EQ(registry->builders("vesk/test").count(), 1u);
}

TEST(Registry, ANameInTwoCategoriesFindsEachCategorysBuilder) {
  const Utils::Ref<JEditor::PluginManagerImpl> registry(new JEditor::PluginManagerImpl);
  NamedBuilder tool("vesk/core/tool", "vesk/core/jdata");
  NamedBuilder handler("vesk/core/filehandler", "vesk/core/jdata");
  // The two builders share a name but not a category, so neither displaces the other.
  registry->registerBuilder(&tool);
  registry->registerBuilder(&handler);
  EXPECT_EQ(registry->findBuilder("vesk/core/tool", "vesk/core/jdata"), &tool);
  EXPECT_EQ(registry->findBuilder("vesk/core/filehandler", "vesk/core/jdata"), &handler);
}

TEST(Registry, BuildersComeInCodeUnitOrderOfTheirNames) {
  const Utils::Ref<JEditor::PluginManagerImpl> registry(new JEditor::PluginManagerImpl);
  NamedBuilder tree("vesk/core/tool", "vesk/core/tree");
  NamedBuilder lower("vesk/core/tool", "a");
  NamedBuilder audio("vesk/core/tool", "vesk/core/audio");
  NamedBuilder upper("vesk/core/tool", "Z");
  NamedBuilder camera("vesk/core/tool", "vesk/core/cameraselect");
  // They are registered out of order, so the sorted result can't come from the order of
  // registration.
  for (Builder* builder : {static_cast<Builder*>(&tree), static_cast<Builder*>(&lower),
                           static_cast<Builder*>(&audio), static_cast<Builder*>(&upper),
                           static_cast<Builder*>(&camera)}) {
    registry->registerBuilder(builder);
  }
  // The code unit of "Z" is 0x5A and that of "a" is 0x61, so "Z" leads; an order that ignores case
  // would put it last.
  EXPECT_EQ(namesOf(registry->builders("vesk/core/tool")),
            (QStringList{"Z", "a", "vesk/core/audio", "vesk/core/cameraselect", "vesk/core/tree"}));
}

TEST(Registry, UnknownKeysFindNothingAndANullBuilderIsIgnored) {
  const Utils::Ref<JEditor::PluginManagerImpl> registry(new JEditor::PluginManagerImpl);
  NamedBuilder known("vesk/test", "known");
  registry->registerBuilder(&known);
  registry->registerBuilder(nullptr);
  EXPECT_EQ(registry->findBuilder("vesk/test", "Known"), nullptr) << "keys are case-sensitive";
  EXPECT_EQ(registry->findBuilder("vesk/other", "known"), nullptr);
  // An unknown category gives an empty list, which callers can loop over without a special case.
  EXPECT_EQ(registry->builders("vesk/other").count(), 0u);
  // With no builder registered for the tool, the result is empty and must be tested before use.
  EXPECT_FALSE(registry->tool("vesk/core/tree"));
}

}  // namespace
