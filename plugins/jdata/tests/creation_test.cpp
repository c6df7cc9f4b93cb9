// Creating objects through the scene-data tool and their builders: by class name, by class type and as a
// copy of a template, each marked as the editor's, announced, one undo step that destroys the object and a
// redo that makes it again; without the undo flag no step; a cancelled dialog changes nothing; a class
// whose builder asks for it opens the new object's properties; a new group or instance becomes the
// controller's active one.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include "jejwidgets/controller.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jserver/light.h"
#include "jewidgets/markup.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// A class whose new objects open their properties: lamps under a key of their own, made empty under the name
// the user confirms.
class LampMaker : public JEditor::JObjectItemBuilder, public JEditor::JOIBCreateObject, public JEditor::JOIBProperties {
 public:
  QString name() override { return QStringLiteral("TestLampMaker"); }
  QString label() override { return QStringLiteral("Lamp"); }
  unsigned int classType() override { return J::Light::classType(); }
  // This answer makes the tool open the properties dialog after creation; the instance builder,
  // tested beside it, opens none.
  bool showPropertiesOnCreate() override { return true; }
  // The first argument is not used, so a lamp is never a copy. The parent serves only the
  // prerequisites, as the light is made from a name and a database alone.
  J::Object createObject(const J::Object&, const J::Object& parent) override {
    QString name;
    J::Database database;
    // False means the dialog was not confirmed. The invalid object returned then tells the caller
    // that nothing was made.
    if (!JEditor::GetObjectPreRequisites(this, parent, name, database)) return {};
    return J::Light::create(name.toUtf8().constData(), database);
  }
  JEditor::JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                             bool readOnly) override {
    return new JEditor::JPropsDlg(object, readOnly, label(), nullptr, parent, "LampPropDlg", modal, {});
  }
};

class Creation : public SceneTree {
 protected:
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  // The prerequisite dialog answers with the name, or as it stands when none is given; Cancel with `cancel`.
  void answerName(const QString& name = QString(), bool cancel = false) {
    // The answer runs later, when the dialog opens, and so it holds copies of the name and the
    // flag; the parameters themselves are gone by then.
    prompter_->answerForm([name, cancel, this](QDialog& form) {
      QLineEdit* edit = form.findChild<QLineEdit*>(QStringLiteral("edtName_"));
      // Noted before the edit is overwritten, so `offered` holds what the editor suggested and not
      // what the test typed.
      offered.append(edit ? edit->text() : QString());
      if (edit && !name.isEmpty()) edit->setText(name);
      if (cancel) return int(QDialog::Rejected);
      // The result is set to Rejected first, so that a dialog whose `accept` refuses the input
      // does not count as confirmed.
      form.setResult(QDialog::Rejected);
      form.accept();
      return form.result();
    });
  }
  // The created objects announced, by name.
  QStringList announced(const QSignalSpy& spy) const {
    QStringList names;
    for (const QList<QVariant>& call : spy) {
      // The second argument tells creation from destruction, so objects about to go are left out.
      if (call.at(1).toBool()) names.append(nameOf(call.at(0).value<J::Object>()));
    }
    return names;
  }

  QStringList offered;
};

TEST_F(Creation, EachFormMakesAMarkedAnnouncedObjectWithOneStepUndoneAndRedone) {
  ASSERT_TRUE(openSample().valid());
  ASSERT_NE(row("J Data/hall/plinth"), nullptr);
  const J::Group plinth = group("plinth");
  QSignalSpy lifetime(tool(), &JEditor::JData::objectLifetime);

  // Each creation opens one dialog and uses up one answer, so an answer is queued before every
  // call.
  answerName();
  const J::Group byName =
      J::Group::cast(tool()->createObject(QStringLiteral("JtMover"), plinth, J::Object(), nullptr, false));
  answerName();
  const J::Group byType = J::Group::cast(tool()->createObject(J::Group::classType(), plinth, nullptr, false));
  answerName("plinth copy");
  // No parent is given, only the template, so the copy has to take its place from the template's
  // own parent.
  const J::Group byTemplate =
      J::Group::cast(tool()->createObject(QStringLiteral("JtMover"), J::Object(), plinth, nullptr, false));

  EXPECT_EQ(offered, (QStringList{"Group01", "Group02", "plinth"})) << "the names suggested, the template's own";
  EXPECT_EQ(nameOf(byName.parent()), "plinth");
  EXPECT_EQ(nameOf(byType.parent()), "plinth");
  EXPECT_EQ(byTemplate.parent(), plinth.parent()) << "a copy goes beside its template";
  for (const J::Group& made : {byName, byType, byTemplate}) {
    EXPECT_EQ(JEditor::Markup::creatorPackage(made), "JEditor") << nameOf(made);
  }
  // The last name is the one typed in the dialog, whereas `offered` has the template's name at
  // that place.
  EXPECT_EQ(announced(lifetime), (QStringList{"Group01", "Group02", "plinth copy"}));
  ASSERT_EQ(history().undoCount(), 3);
  EXPECT_EQ(history().undoItem(0)->undoText(), "Create Group");
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), (QStringList{"Group01", "Group02", "crate"}))
      << "the tree sorts capitals first";

  // Only the newest step is undone: the copy goes, while Group01 and Group02 stay under plinth.
  history().undo();
  EXPECT_FALSE(J::Group::find("plinth copy").valid());
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"doorway", "hall air", "plinth", "viewpoint"}));
  history().redo();
  // The redo makes the object anew, so it is looked up by name instead of through the handle from
  // before the undo.
  const J::Group again = J::Group::find("plinth copy");
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.parent(), plinth.parent());
  EXPECT_EQ(JEditor::Markup::creatorPackage(again), "JEditor");
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"doorway", "hall air", "plinth", "plinth copy", "viewpoint"}));
  EXPECT_EQ(history().undoCount(), 3) << "the redo added no step of its own";
}

TEST_F(Creation, WithoutTheUndoFlagAnAnnouncedObjectGetsNoStep) {
  const J::Database database = openSample();
  // Made directly in the database, so the tool knows nothing of it until it is announced below.
  const J::Group made = J::Group::create("shelf7", group("plinth"), database);
  QSignalSpy lifetime(tool(), &JEditor::JData::objectLifetime);
  tool()->objectCreated(J::Object());
  tool()->objectCreated(J::Group::create("", J::Database::transient()));
  EXPECT_EQ(lifetime.count(), 0) << "an invalid or transient object is no new object of the scene";
  // Only the undo step is left out: the object is still signalled and still marked as the
  // editor's.
  tool()->objectCreated(made, false);
  EXPECT_EQ(announced(lifetime), QStringList{"shelf7"});
  EXPECT_EQ(history().undoCount(), 0);
  EXPECT_EQ(JEditor::Markup::creatorPackage(made), "JEditor");
  answerName();
  tool()->createObject(J::Group::classType(), group("plinth"), nullptr, false);
  // The suggestion counts on from the group announced last, shelf7, and does not start at Group01.
  EXPECT_EQ(offered, QStringList{"shelf8"}) << "the last name of the class counted on";
}

TEST_F(Creation, ACancelledDialogOrAClassThatCannotCreateChangesNothing) {
  ASSERT_TRUE(openSample().valid());
  QSignalSpy lifetime(tool(), &JEditor::JData::objectLifetime);
  // The name is typed before the cancel, so the search for "never" below would find a group made
  // in spite of it.
  answerName("never", true);
  EXPECT_FALSE(tool()->createObject(J::Group::classType(), group("plinth"), nullptr, false).valid());
  // No answer is queued for this call or the next: both must give up before any dialog, which the
  // single entry in `offered` confirms.
  EXPECT_FALSE(tool()->createObject(QStringLiteral("JtTexture"), nullptr).valid()) << "a builder without creation";
  EXPECT_FALSE(tool()->createObject(QStringLiteral("JtNothing"), nullptr).valid()) << "no builder at all";
  EXPECT_EQ(offered, QStringList{"Group01"}) << "only the group's dialog was asked";
  EXPECT_FALSE(J::Group::find("never").valid());
  EXPECT_EQ(lifetime.count(), 0);
  EXPECT_EQ(history().undoCount(), 0);
}

TEST_F(Creation, AClassThatAsksForItOpensTheNewObjectsProperties) {
  LampMaker lamps;
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&lamps);
  ASSERT_TRUE(openSample().valid());
  answerName("desk lamp");
  const J::Object made =
      tool()->createObject(QStringLiteral("TestLampMaker"), J::Object(), J::Object(), nullptr, false);
  ASSERT_TRUE(made.valid());
  JEditor::JPropsDlg* open = nullptr;
  // The dialog is not returned by the call. It is looked for among the top-level windows by the
  // object it shows, and it must be visible.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<JEditor::JPropsDlg*>(widget);
    if (dialog && dialog->object() == made && dialog->isVisible()) open = dialog;
  }
  EXPECT_NE(open, nullptr);

  answerName("second crate");
  const J::Object copy =
      tool()->createObject(QStringLiteral("JtBody"), group("viewpoint"), instance("crate"), nullptr, false);
  ASSERT_TRUE(copy.valid());
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<JEditor::JPropsDlg*>(widget);
    EXPECT_FALSE(dialog && dialog->object() == copy && dialog->isVisible()) << "instances open none";
  }
  EXPECT_EQ(view()->currentItem() ? view()->currentItem()->text(0) : QString(), "second crate") << "located";
}

TEST_F(Creation, ANewGroupOrInstanceBecomesTheControllersActiveOne) {
  ASSERT_TRUE(openSample().valid());
  JEditor::Controller* controller = JEditor::getController();
  ASSERT_NE(controller, nullptr);
  // Opening a project makes no group active, so the one found below can only come from the
  // creation.
  EXPECT_FALSE(controller->activeGroup().valid());
  answerName("shelf");
  const J::Object shelf = tool()->createObject(J::Group::classType(), group("plinth"), nullptr, false);
  ASSERT_TRUE(shelf.valid());
  EXPECT_EQ(controller->activeGroup(), J::Group::cast(shelf));
  EXPECT_FALSE(controller->activeObject().valid());

  answerName("second crate");
  const J::Object crate =
      tool()->createObject(QStringLiteral("JtBody"), group("viewpoint"), instance("crate"), nullptr, false);
  ASSERT_TRUE(crate.valid());
  EXPECT_EQ(controller->activeObject(), J::Instance::cast(crate));
  // The new instance lies in viewpoint, yet shelf stays active. Set Active in the pick menu
  // behaves differently and changes the group along with the instance.
  EXPECT_EQ(controller->activeGroup(), J::Group::cast(shelf)) << "an instance leaves the active group";
}

}  // namespace
}  // namespace JDataTest
