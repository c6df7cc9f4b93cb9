// The tree's root items: made by the root-item builders in the order of their names into an empty view only,
// made again after a clear, shown sorted by their texts; a builder that gives no item is skipped with a
// warning. The three project signals reach clear, load and update.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "jemanager/file_manager.h"
#include "jkit_testing/log_capture.h"

namespace {

using CoreTest::CountingItem;

class TreeRoots : public CoreTest::Editor {
 protected:
  Utils::Ref<CountingItem> zeta_ = new CountingItem(QStringLiteral("Zeta"));
  Utils::Ref<CountingItem> alpha_ = new CountingItem(QStringLiteral("Alpha"));
  Utils::Ref<CountingItem> unnamed_ = new CountingItem(QString());
};

TEST_F(TreeRoots, AreMadeInBuilderOrderOnceShownSortedAndMadeAgainAfterAClear) {
  tree()->load();
  tree()->update();
  EXPECT_EQ(view()->topLevelItemCount(), 0) << "no builders leave the view empty";

  JkitTesting::LogCapture log;
  addRoots({{"test/b", zeta_}, {"test/n", Utils::Ref<CountingItem>()}, {"test/a", alpha_}, {"test/c", unnamed_}});
  tree()->load();
  EXPECT_EQ(made_, (std::vector<std::string>{"test/a", "test/b", "test/c", "test/n"}));
  EXPECT_TRUE(log.warningMentions("test/n")) << "the builder that gave no item";
  EXPECT_EQ(rowTexts(), (QStringList{"<unnamed>", "Alpha", "Zeta"}));
  EXPECT_EQ(view()->topLevelItem(1)->text(1), "Thing");
  EXPECT_EQ(view()->topLevelItem(1)->text(5), "c3 Alpha");
  EXPECT_EQ(alpha_->node(), view()->topLevelItem(1));

  tree()->load();
  tree()->update();
  EXPECT_EQ(made_.size(), 4u) << "roots go only into an empty view";
  EXPECT_EQ(view()->topLevelItemCount(), 3);

  tree()->clear();
  EXPECT_EQ(view()->topLevelItemCount(), 0);
  EXPECT_EQ(alpha_->node(), nullptr) << "a node that goes unlinks its item";
  EXPECT_EQ(alpha_->refCount(), 2) << "and releases it: the test and the builder hold it";
  tree()->update();
  EXPECT_EQ(made_.size(), 8u);
  EXPECT_EQ(rowTexts(), (QStringList{"<unnamed>", "Alpha", "Zeta"}));
}

TEST_F(TreeRoots, TheProjectsSignalsClearLoadAndUpdateTheTree) {
  addRoots({{"test/a", alpha_}});
  const Utils::Ref<JEditor::FileManager> files = front_.fileManager();
  ASSERT_TRUE(files);
  emit files->openCompleted(QStringLiteral("a.jep"));
  EXPECT_EQ(rowTexts(), QStringList{"Alpha"});
  alpha_->name = QStringLiteral("Beta");
  emit files->projectChanged();
  EXPECT_EQ(rowTexts(), QStringList{"Beta"}) << "an update refreshes the texts";
  emit files->closeStarted();
  EXPECT_EQ(view()->topLevelItemCount(), 0);
}

}  // namespace
