// The explosions' road through the editor over a copy of the demo's sample scene with a cuboid source
// "sparks" of textured particles added, offscreen with the engine screen headless: "Create Explosion" on the
// plinth opens its dialog bound to the plinth; with the source "sparks" chosen, Fire makes particles on the 3-D
// screen within 20 fixed ticks; Save All while it fires keeps no effect instance and leaves the data shell's
// export as it was before, and the project opened again lists the explosion below the plinth and in
// "Explosions" with its source and values.
#include <QtWidgets/QTreeWidgetItem>

#include "explosion/explode_data_handler.h"
#include "explosion/explosion_dlg_impl.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/tree_node.h"
#include "jserver/application.h"
#include "jserver/fx_class.h"
#include "jserver/fx_source.h"
#include "jserver/texture.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

using JEditor::ExplodeDataHandler;
using JEditor::ExplosionDlgImpl;

class ExplosionRoad : public RoadScene {
 protected:
  J::Database openRoadSample() override {
    const J::Database database = openSample();
    if (!database.valid()) return database;
    J::FxClassParticle spark = J::FxClassParticle::create("spark", database);
    spark.setTexture(J::Texture::find("PLANKS"));
    J::FxClassSequence burst = J::FxClassSequence::create("burst", database);
    burst.add(J::FxClassUse(spark, 10.0f));
    J::FxSourceCuboid sparks = J::FxSourceCuboid::create("sparks", database);
    sparks.setFxClassSequence(burst);
    sparks.setLocationRange(Maths::Vec3<float>(0.5f, 0.5f, 0.5f));
    sparks.setVelocityRange(Maths::Vec3<float>(1.0f, 1.0f, 1.0f));
    if (!files().saveAll()) return J::Database();
    return database;
  }
  static ExplodeDataHandler* handler() {
    return dynamic_cast<ExplodeDataHandler*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        "vesk/core/projectdatahandler", ExplodeDataHandler::kBlockName));
  }
};

TEST_F(ExplosionRoad, SparksShowOnTheScreenTheSaveKeepsNoInstanceAndTheExplosionComesBack) {
  ExplodeDataHandler* explosions = handler();
  ASSERT_NE(explosions, nullptr);
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  const QImage first = picture();

  trigger(*dynamic_cast<JEditor::TreeNode*>(plinth)->item(), "Create Explosion");
  ASSERT_EQ(explosions->count(), 1u);
  const Utils::Ref<JEditor::Explosion> made = explosions->explosion(0);
  EXPECT_TRUE(made->group() == group("plinth"));
  ExplosionDlgImpl* dialog = explosions->dialogOf(made.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboZone_->currentText(), "hall");
  EXPECT_EQ(dialog->comboGroup_->currentText(), "plinth");
  dialog->comboFxSource_->setCurrentText("sparks");
  emit dialog->comboFxSource_->textActivated("sparks");
  EXPECT_TRUE(made->fxSource() == J::FxSourceCuboid::find("sparks"));
  emit dialog->fssPeakRate_->valueChanged(800.0f);
  ASSERT_TRUE(dialog->btnFire_->isEnabled());
  dialog->btnFire_->click();
  ASSERT_TRUE(made->running());
  for (int tick = 0; tick < 20; ++tick) J::Application::app().tick();
  const QImage fired = picture("fired.png");
  EXPECT_GT(differingPixels(first, fired), 50) << "the sparks show on the screen";

  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(made->running()) << "the explosion fires on after the save";
  const JkitTesting::CommandOutcome audit = runJds(folder_.path(), "r sample.j -c 'audit'");
  ASSERT_EQ(audit.status, 0) << audit.output;
  EXPECT_EQ(audit.output.find("FxInstance"), std::string::npos) << audit.output;
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_EQ(elementsOf(bytesOf(path("after.jml"))), elementsOf(bytesOf(path("before.jml"))));

  files().reload();
  ASSERT_EQ(explosions->count(), 1u);
  const Utils::Ref<JEditor::Explosion> read = explosions->explosion(0);
  EXPECT_TRUE(read->group() == group("plinth"));
  EXPECT_TRUE(read->fxSource() == J::FxSourceCuboid::find("sparks"));
  EXPECT_FLOAT_EQ(read->peakRate(), 800.0f);
  EXPECT_FALSE(read->running());
  EXPECT_TRUE(childTexts(row("J Data/hall/plinth")).contains("<unnamed>"));
  EXPECT_EQ(childTexts(row("Explosions")), QStringList{"<unnamed>"});
}

}  // namespace
}  // namespace JDataTest
