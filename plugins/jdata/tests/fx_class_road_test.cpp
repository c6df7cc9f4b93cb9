// The fx classes' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: the particle class "spark", the sequence "burst" and the cuboid "spray" made through the tool by
// their class names, as the class combo makes objects, "spark" given the texture "PLANKS", "burst" two uses of
// "spark" and "spray" the sequence "burst", each as one property step; the tree shows "spray" > "burst" >
// "spark" (once) > "PLANKS" with their type texts and icons; "Delete" on "spark" names "burst" once and,
// answered yes, takes the class while the sequence stays; one undo brings the class back with its texture and
// the sequence's uses of it, and after Save All the data shell's export holds "spray" emitting "burst", "burst"
// using "spark" twice and "spark" with "PLANKS", and everything else as it was.
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidgetItem>

#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"
#include "jserver/fx_class.h"
#include "jserver/fx_source.h"
#include "jserver/texture.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

// The orange and yellow of the particle's and the sequence's icons, which nothing else in the tree is drawn in.
int orangePixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      count += qRed(pixel) > 200 && qGreen(pixel) > 90 && qBlue(pixel) < 100 ? 1 : 0;
    }
  }
  return count;
}

JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }

class FxClassRoad : public RoadScene {
 protected:
  void answerName(const char* name) {
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QString::fromUtf8(name));
      form.accept();
      return int(QDialog::Accepted);
    });
  }

  // The properties dialog the tool keeps open for the object, or null.
  static JEditor::JPropsDlg* openDialogOf(const J::Object& object) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<JEditor::JPropsDlg*>(widget);
      if (dialog && dialog->isVisible() && dialog->object() == object) return dialog;
    }
    return nullptr;
  }

  // The row as the tree draws it, kept as a PNG when FX_CLASS_ROAD_SCREENSHOTS names a folder.
  QImage rowPicture(QTreeWidgetItem* shown, const char* name) {
    view()->scrollToItem(shown);
    QApplication::processEvents();
    const QImage taken = view()->viewport()->grab(view()->visualItemRect(shown)).toImage();
    const QString folder = qEnvironmentVariable("FX_CLASS_ROAD_SCREENSHOTS");
    if (!folder.isEmpty()) taken.save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    return taken;
  }

  // The exported element of that kind and name, or an empty text.
  static QString elementNamed(const QStringList& elements, const QString& start) {
    for (const QString& element : elements) {
      if (element.startsWith(start)) return element;
    }
    return QString();
  }
};

TEST_F(FxClassRoad, AClassDeletedBelowItsCuboidComesBackWithItsUsesAndIsSaved) {
  answerName("spark");
  J::FxClassParticle spark =
      J::FxClassParticle::cast(tool()->createObject(QStringLiteral("JtFxClassParticle"), nullptr));
  ASSERT_TRUE(spark.valid()) << "made by class name, as the class combo makes objects";
  EXPECT_NE(openDialogOf(spark), nullptr) << "its properties shown on creation";
  const J::Texture planks = J::Texture::find("PLANKS");
  ASSERT_TRUE(planks.valid());
  {
    const Utils::Ref<JEditor::JObjectPropsHistory> edit = tool()->trackPropertyChanges(spark);
    spark.setTexture(planks);
  }
  answerName("burst");
  J::FxClassSequence burst =
      J::FxClassSequence::cast(tool()->createObject(QStringLiteral("JtFxClassSequence"), nullptr));
  ASSERT_TRUE(burst.valid());
  {
    const Utils::Ref<JEditor::JObjectPropsHistory> edit = tool()->trackPropertyChanges(burst);
    burst.add(J::FxClassUse(spark, 1.5f, 0.25f, J::FxClass::kGaussian));
    burst.add(J::FxClassUse(spark, 0.5f));
  }
  answerName("spray");
  J::FxSourceCuboid spray = J::FxSourceCuboid::cast(tool()->createObject(QStringLiteral("JtFxSourceCuboid"), nullptr));
  ASSERT_TRUE(spray.valid());
  {
    const Utils::Ref<JEditor::JObjectPropsHistory> edit = tool()->trackPropertyChanges(spray);
    spray.setFxClassSequence(burst);
  }

  struct Row {
    QString path;
    const char* type;
  };
  const QString sprayRow = QStringLiteral("J Data/Reusable assets/FxSourceCuboids/spray");
  const QString burstRow = sprayRow + QStringLiteral("/burst");
  const QString sparkRow = burstRow + QStringLiteral("/spark");
  const QString planksRow = sparkRow + QStringLiteral("/PLANKS");
  for (const Row& shown : {Row{sprayRow, "FxSourceCuboid"}, Row{burstRow, "FxClassSequence"},
                           Row{sparkRow, "FxClassParticle"}, Row{planksRow, "Texture"}}) {
    QTreeWidgetItem* found = row(shown.path);
    ASSERT_NE(found, nullptr) << shown.path;
    EXPECT_EQ(found->text(1), shown.type) << shown.path;
  }
  EXPECT_EQ(childTexts(row(burstRow)), QStringList{"spark"}) << "a class used twice shows once";
  EXPECT_GT(orangePixels(rowPicture(row(burstRow), "burst")), 8) << "the sequence's icon";
  EXPECT_GT(orangePixels(rowPicture(row(sparkRow), "spark")), 8) << "the particle's icon";
  EXPECT_EQ(orangePixels(rowPicture(row(planksRow), "planks")), 0);

  QStringList listed;
  prompter_->answerForm([&listed](QDialog& form) {
    auto* affected = form.findChild<QListWidget*>(QStringLiteral("lstAffected_"));
    for (int index = 0; affected && index < affected->count(); ++index) listed.append(affected->item(index)->text());
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(itemOf(row(sparkRow)), "Delete");
  EXPECT_EQ(listed, (QStringList{"FxClassParticle spark", "FxClassSequence burst"})) << "the sequence once";
  EXPECT_FALSE(J::FxClassParticle::find("spark").valid());
  ASSERT_TRUE(J::FxClassSequence::find("burst").valid()) << "the sequence stays";
  EXPECT_TRUE(childTexts(row(burstRow)).isEmpty());

  JEditor::Manager::instance()->historyManager()->undo();
  const J::FxClassParticle back = J::FxClassParticle::find("spark");
  ASSERT_TRUE(back.valid());
  EXPECT_TRUE(back.texture() == planks);
  ASSERT_EQ(burst.size(), 2u);
  EXPECT_TRUE(burst.at(0) == J::FxClassUse(back, 1.5f, 0.25f, J::FxClass::kGaussian)) << "its uses back";
  EXPECT_TRUE(burst.at(1) == J::FxClassUse(back, 0.5f));
  EXPECT_EQ(childTexts(row(burstRow)), QStringList{"spark"});
  EXPECT_EQ(childTexts(row(sparkRow)), QStringList{"PLANKS"});

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_EQ(exported.output.find("arning"), std::string::npos) << exported.output;
  const QStringList after = elementsOf(bytesOf(path("after.jml")));
  const QStringList before = elementsOf(bytesOf(path("before.jml")));
  const QString savedSpark = elementNamed(after, QStringLiteral("  <FxClassParticle name=\"spark\""));
  EXPECT_TRUE(savedSpark.contains("<textureRef>") && savedSpark.contains("<name>PLANKS</name>"))
      << savedSpark.toStdString();
  const QString savedBurst = elementNamed(after, QStringLiteral("  <FxClassSequence name=\"burst\""));
  EXPECT_EQ(savedBurst.count("<name>spark</name>"), 2) << savedBurst.toStdString();
  EXPECT_TRUE(savedBurst.contains("<life>1.500000</life>") && savedBurst.contains("<life>0.500000</life>"))
      << savedBurst.toStdString();
  const QString savedSpray = elementNamed(after, QStringLiteral("  <FxSourceCuboid name=\"spray\""));
  EXPECT_TRUE(savedSpray.contains("<fxClassSequenceRef>") && savedSpray.contains("<name>burst</name>"))
      << savedSpray.toStdString();
  EXPECT_EQ(after.size(), before.size() + 3) << "the class, the sequence and the cuboid, nothing else";
  for (const QString& element : before) EXPECT_TRUE(after.contains(element)) << "kept:\n" << element.toStdString();
}

}  // namespace
}  // namespace JDataTest
