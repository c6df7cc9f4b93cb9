// Names for new objects (the count-up past taken names bounded), internal names, the group new objects of a
// zone go under, the distance they are made at, and rows of groups and instances located in the tree.
#include <QtWidgets/QDoubleSpinBox>

#include "create/name_suggester.h"
#include "create/obj_create_pref.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using NamesAndPlaces = SceneTree;

TEST_F(NamesAndPlaces, SuggestionsCountOnFromTheLastNamePastNamesTaken) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  for (const char* taken : {"Group01", "Light08", "Cam 0", "Cam 1", "Box2"}) {
    ASSERT_TRUE(J::Group::create(taken, zone("garden").root(), database).valid()) << taken;
  }
  ASSERT_TRUE(J::Zone::create("Zone07", database).valid());
  const struct {
    const char* last;
    const char* expected;
  } cases[] = {
      {nullptr, "Group02"},          // the label and 01, counted past a group of that name
      {"Light07", "Light09"},        // Light08 is taken
      {"Zone06", "Zone07"},          // a zone of that name is no group
      {"Cam 4294967295", "Cam 2"},   // the count wraps to Cam 0, which is taken, and so is Cam 1
      {"Box1", "Box3"},              // Box2 is taken
      {"Box09", "Box10"},            // the width grows only when it must
      {"Room12a", "Group02"},        // digits not at the end: the label's name
      {"plinth", "Group02"},         // a name without digits
      {"Door009", "Door010"},        // leading zeros keep the width
  };
  for (const auto& test : cases) {
    JEditor::NameSuggester names;
    if (test.last) names.remember(J::Group::classType(), QString::fromUtf8(test.last));
    EXPECT_EQ(names.suggest(J::Group::classType(), QStringLiteral("Group")), test.expected)
        << (test.last ? test.last : "no last name");
  }
  EXPECT_EQ(tool()->suggestName(J::Group::classType()), "Group02") << "the tool's own, with the builder's label";
  QString name;
  tool()->suggestName(name, nullptr, JEditor::findObjectItemBuilder(QStringLiteral("JtCell")));
  EXPECT_EQ(name, "Zone01");
}

TEST_F(NamesAndPlaces, ASuggestionGivesUpAfterTheMostTriesAndAnswersTheLastNameTried) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  const J::Group root = zone("garden").root();
  for (int number = 1; number <= JEditor::NameSuggester::kMostTries + 1; ++number) {
    ASSERT_TRUE(J::Group::create(QStringLiteral("Box%1").arg(number).toUtf8().constData(), root, database).valid());
  }
  JEditor::NameSuggester names;
  names.remember(J::Group::classType(), QStringLiteral("Box0"));
  EXPECT_EQ(names.suggest(J::Group::classType(), QStringLiteral("Group")),
            QStringLiteral("Box%1").arg(JEditor::NameSuggester::kMostTries + 1))
      << "taken too, but the count-up stops there";
}

TEST_F(NamesAndPlaces, InternalObjectsHaveNamesOfTwoCharactersOrMoreBeginningWithTwoUnderscores) {
  const J::Database database = openSample();
  const struct {
    const char* name;
    bool internal;
  } cases[] = {{"__x", true}, {"__", true}, {"_x", false}, {"x__", false}, {"_", false}, {"plain", false}};
  for (const auto& test : cases) {
    const J::Group made = J::Group::create(test.name, zone("garden").root(), database);
    ASSERT_TRUE(made.valid()) << test.name;
    EXPECT_EQ(tool()->isInternal(made), test.internal) << test.name;
  }
  EXPECT_FALSE(tool()->isInternal(J::Object()));
}

TEST_F(NamesAndPlaces, LocatingAGroupOrAnInstanceOpensTheTreeAlongItAndSelectsIt) {
  ASSERT_TRUE(openSample().valid());
  tool()->locateGroup(group("plinth"));
  ASSERT_NE(view()->currentItem(), nullptr);
  EXPECT_EQ(view()->currentItem()->text(0), "plinth");
  EXPECT_TRUE(view()->currentItem()->isSelected());
  EXPECT_TRUE(view()->currentItem()->parent()->isExpanded()) << "hall is open";

  tool()->locateInstance(instance("crate"));
  ASSERT_NE(view()->currentItem(), nullptr);
  EXPECT_EQ(view()->currentItem()->text(0), "crate");
  EXPECT_TRUE(view()->currentItem()->isSelected());
  EXPECT_EQ(view()->currentItem()->parent()->text(0), "plinth");
  EXPECT_TRUE(view()->currentItem()->parent()->isExpanded());
}

TEST_F(NamesAndPlaces, NewObjectsOfAZoneGoUnderItsRootAtTheDistanceOfTheCreationPage) {
  ASSERT_TRUE(openSample().valid());
  EXPECT_EQ(tool()->creationRoot(zone("hall")), zone("hall").root());
  EXPECT_FALSE(tool()->creationRoot(J::Zone()).valid());
  EXPECT_EQ(tool()->defaultCreateDistance(), 10.0f);

  auto* prefs = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Object Creation");
  ASSERT_NE(prefs, nullptr);
  const Utils::Ref<JEditor::PrefsPage> page = prefs->createPage();
  std::unique_ptr<QWidget> widget(page->widget());
  widget->findChild<QDoubleSpinBox*>(QStringLiteral("spinCreateDistance_"))->setValue(25.5);
  page->apply();
  EXPECT_EQ(tool()->defaultCreateDistance(), 25.5f);
  float stored = 0;
  ASSERT_TRUE(prefs->write()->getFloat("CreateDistance", stored));
  EXPECT_EQ(stored, 25.5f);

  const Utils::Ref<JEditor::PropertyBag> bad = JEditor::PropertyBag::create();
  bad->setString("CreateDistance", "far");
  prefs->read(bad);
  EXPECT_EQ(tool()->defaultCreateDistance(), 10.0f) << "a bad stored value reads as the default";
}

}  // namespace
}  // namespace JDataTest
