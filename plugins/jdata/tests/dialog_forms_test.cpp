// The dialogs' Designer forms: named after their class without a name, their texts as the pages expect
// them and put back by languageChange (the box page's placeholders, the asset list's column labels, items
// left alone), and an initial size never below the laid-out form's minimum; the light-limit dialog's tool tips
// and tab order.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

#include "audio_effect/audio_effect_pp.h"
#include "common/anim2_pp.h"
#include "common/obj_assets_pp.h"
#include "fx_class/fxc_color_pp.h"
#include "fx_class/fxc_image_pp.h"
#include "fx_class/fxc_physics_pp.h"
#include "fx_cuboid/fxs_cuboid_pp.h"
#include "fx_instance/fx_instance_pp.h"
#include "fx_particle/fxc_particle_pp.h"
#include "fx_sequence/fxcseq_pp.h"
#include "fx_source/fxs_common_pp.h"
#include "geom/geom_flags_pp.h"
#include "geom/geom_insts_pp.h"
#include "geom/lbox_display_pp.h"
#include "group/group_hierarchy_pp.h"
#include "group/group_matrix_pp.h"
#include "group/group_orientation_pp.h"
#include "group/group_position_pp.h"
#include "group/group_scale_pp.h"
#include "group/group_transform_type_pp.h"
#include "instance/box_display_pp.h"
#include "instance/instance_hier_pp.h"
#include "lightlimit/light_limit_dlg.h"
#include "lod_holder/lod_pp.h"
#include "mastering/clumper_dlg.h"
#include "mastering/clumper_obj_display_filter.h"
#include "mastering/clumper_zone_display_filter.h"
#include "microphone/microphone_pp.h"
#include "simple_sound/simple_sound_pp.h"
#include "sound/sound_pp.h"
#include "sound_instance/sound_instance_pp.h"

namespace {

// The forms' languageChange, reached as the toolkit's retranslation reaches it.
template <class Form>
void retranslate(Form& form) {
  // The slot is looked up by name at run time, so this also reaches one that is not public, and a
  // form without it fails here. The form lives in the calling thread, so the call is direct and
  // the texts are back when it returns. A fatal failure leaves only this helper; the calling test
  // goes on to its own expectations.
  ASSERT_TRUE(QMetaObject::invokeMethod(&form, "languageChange"));
}

// One application object serves the whole suite, because Qt widgets cannot be built without one.
// The tests keep their forms on the stack or in a unique_ptr, so the forms are gone before the
// application is released.
class DialogForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // If something else in the process has already made an application, that one is used and
    // application_ stays null, so the suite's tear-down leaves it alone.
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  static void TearDownTestSuite() { application_.reset(); }
  // QApplication takes argc by reference and refers to argv for as long as it lives, so both are
  // static rather than locals of the set-up.
  static inline int argc_ = 1;
  // A writable array, since argv wants char* and a string literal is const.
  static inline char name_[] = "dialog_forms";
  static inline char* argv_[] = {name_, nullptr};
  static inline std::unique_ptr<QApplication> application_;
};

// Each form is built with a null name, so the object name checked is the one it falls back to. The
// window title must be the same text.
TEST_F(DialogForms, EachIsNamedAfterItsClassAndOpensAtLeastAtItsMinimumSize) {
  const struct {
    const char* name;
    // Builds the form on demand, so a form exists only during its own turn of the loop; the caller
    // owns the result.
    std::function<QWidget*()> make;
  } forms[] = {
      {"ObjAssetsPP", [] { return new JEditor::ObjAssetsPP(nullptr, nullptr, {}); }},
      {"Anim2PP", [] { return new JEditor::Anim2PP(nullptr, nullptr, {}); }},
      {"GeomFlagsPP", [] { return new JEditor::GeomFlagsPP(nullptr, nullptr, {}); }},
      {"GeomInstsPP", [] { return new JEditor::GeomInstsPP(nullptr, nullptr, {}); }},
      {"LBoxDisplayPP", [] { return new JEditor::LBoxDisplayPP(nullptr, nullptr, {}); }},
      {"InstanceHierPP", [] { return new JEditor::InstanceHierPP(nullptr, nullptr, {}); }},
      {"BoxDisplayPP", [] { return new JEditor::BoxDisplayPP(nullptr, nullptr, {}); }},
      {"SoundPP", [] { return new JEditor::SoundPP(nullptr, nullptr, {}); }},
      {"SoundInstancePP", [] { return new JEditor::SoundInstancePP(nullptr, nullptr, {}); }},
      {"AudioEffectPP", [] { return new JEditor::AudioEffectPP(nullptr, nullptr, {}); }},
      {"SimpleSoundPP", [] { return new JEditor::SimpleSoundPP(nullptr, nullptr, {}); }},
      {"MicrophonePP", [] { return new JEditor::MicrophonePP(nullptr, nullptr, {}); }},
      {"GroupHierarchyPP", [] { return new JEditor::GroupHierarchyPP(nullptr, nullptr, {}); }},
      {"GroupTransformTypePP", [] { return new JEditor::GroupTransformTypePP(nullptr, nullptr, {}); }},
      {"GroupPositionPP", [] { return new JEditor::GroupPositionPP(nullptr, nullptr, {}); }},
      {"GroupOrientationPP", [] { return new JEditor::GroupOrientationPP(nullptr, nullptr, {}); }},
      {"GroupScalePP", [] { return new JEditor::GroupScalePP(nullptr, nullptr, {}); }},
      {"GroupMatrixPP", [] { return new JEditor::GroupMatrixPP(nullptr, nullptr, {}); }},
      {"FXCImagePP", [] { return new JEditor::FXCImagePP(nullptr, nullptr, {}); }},
      {"FXCColorPP", [] { return new JEditor::FXCColorPP(nullptr, nullptr, {}); }},
      {"FXCPhysicsPP", [] { return new JEditor::FXCPhysicsPP(nullptr, nullptr, {}); }},
      {"FXCParticlePP", [] { return new JEditor::FXCParticlePP(nullptr, nullptr, {}); }},
      {"FXSCommonPP", [] { return new JEditor::FXSCommonPP(nullptr, nullptr, {}); }},
      {"FXSCuboidPP", [] { return new JEditor::FXSCuboidPP(nullptr, nullptr, {}); }},
      {"FXCSeqPP", [] { return new JEditor::FXCSeqPP(nullptr, nullptr, {}); }},
      {"FXInstancePP", [] { return new JEditor::FXInstancePP(nullptr, nullptr, {}); }},
      {"LodPP", [] { return new JEditor::LodPP(nullptr, nullptr, {}); }},
  };
  for (const auto& form : forms) {
    // Adds the form's name to failure messages, which would otherwise point at the same lines for
    // all rows.
    SCOPED_TRACE(form.name);
    // The form has no parent to delete it, so it is owned here and destroyed at the end of the
    // turn.
    std::unique_ptr<QWidget> made(form.make());
    EXPECT_EQ(made->objectName().toStdString(), form.name);
    EXPECT_EQ(made->windowTitle().toStdString(), form.name);
    // The bound is asked of the form itself, not written as a number, because the layout's minimum
    // varies with font and style. The form is never shown, so the size is the one it was given
    // while being built.
    EXPECT_GE(made->width(), made->minimumSizeHint().width());
    EXPECT_GE(made->height(), made->minimumSizeHint().height());
  }
}

// Texts are overwritten first and then retranslated, so a text that languageChange forgets stays
// visibly wrong. The flags and animation forms further down are only checked as built.
TEST_F(DialogForms, LanguageChangePutsBackEveryTextAndLeavesTheItems) {
  JEditor::LBoxDisplayPP box(nullptr, "box", {});
  // Two of the six labels are changed, one at each end; the loop then checks all six, so the
  // untouched four must keep the placeholder as well.
  box.lblMinX_->setText("1");
  box.lblMaxZ_->setText("2");
  retranslate(box);
  for (QLabel* label : {box.lblMinX_, box.lblMinY_, box.lblMinZ_, box.lblMaxX_, box.lblMaxY_, box.lblMaxZ_}) {
    EXPECT_EQ(label->text().toStdString(), "-50000.00");
  }

  JEditor::ObjAssetsPP assets(nullptr, "assets", {});
  // The tree widget passed as parent owns the item, so it needs no delete here.
  new QTreeWidgetItem(assets.listAssets_, QStringList{"CRATE", "Shader", "life"});
  // Only the middle header text is spoiled: the joined result must show column 1 restored, with
  // columns 0 and 2 as they were.
  assets.listAssets_->headerItem()->setText(1, "changed");
  retranslate(assets);
  // Guards against retranslation by rebuilding: columns added again would raise the count above 3,
  // and clearing the list would lose the one row.
  EXPECT_EQ(assets.listAssets_->columnCount(), 3);
  EXPECT_EQ(assets.listAssets_->topLevelItemCount(), 1);
  QStringList labels;
  for (int column = 0; column < 3; ++column) labels.append(assets.listAssets_->headerItem()->text(column));
  EXPECT_EQ(labels.join(",").toStdString(), "Name,Type,Duration");
  EXPECT_EQ(assets.btnProps_->text().toStdString(), "&Properties");

  JEditor::GeomFlagsPP flags(nullptr, "flags", {});
  QStringList texts;
  for (QCheckBox* check : {flags.chkVisible_, flags.chkIntersectable_, flags.chkCollidee_, flags.chkCollider_,
                           flags.chkBoundsEvent_, flags.chkLightable_, flags.chkDisabled_}) {
    texts.append(check->text());
  }
  EXPECT_EQ(texts.join(",").toStdString(), "Visible,Intersectable,Collidee,Collider,Bounds Event,Lightable,Disabled");

  JEditor::Anim2PP anim(nullptr, "anim", {});
  // The ampersand marks the keyboard mnemonic and is part of the text, so losing it fails the
  // comparison although the visible words stay the same.
  EXPECT_EQ(anim.chkBackwards_->text().toStdString(), "Play &Backwards");
  EXPECT_EQ(anim.btnPlay_->text().toStdString(), "&Play");
  EXPECT_FALSE(anim.chkBackwards_->isChecked());

  JEditor::FXSCommonPP source(nullptr, "source", {});
  source.comboFXCS_->setTitle("changed");
  source.GroupBox1->setTitle("changed");
  source.gravity_->setTitle("changed");
  // Both are invoked by name and must exist as invokable methods. Here destroy does not end the
  // object's life: source is on the stack, and its widgets must still be usable for the
  // retranslation that follows.
  ASSERT_TRUE(QMetaObject::invokeMethod(&source, "init"));
  ASSERT_TRUE(QMetaObject::invokeMethod(&source, "destroy"));
  retranslate(source);
  EXPECT_EQ(source.comboFXCS_->title().toStdString(), "FxClassSequence");
  EXPECT_EQ(source.GroupBox1->title().toStdString(), "Emission Rate");
  EXPECT_EQ(source.gravity_->title().toStdString(), "Gravity");
}

// The hierarchy and matrix forms are spoiled and retranslated; the type, orientation and scale
// forms are checked as constructed.
TEST_F(DialogForms, TheGroupFormsPutBackTheirTextsWithTheMatrixOnItsGrid) {
  JEditor::GroupHierarchyPP hierarchy(nullptr, nullptr, {});
  hierarchy.btnLocate_->setText("changed");
  retranslate(hierarchy);
  EXPECT_EQ(hierarchy.comboZone_->title().toStdString(), "Zone");
  EXPECT_EQ(hierarchy.comboParent_->title().toStdString(), "Parent Group");
  EXPECT_EQ(hierarchy.btnLocate_->text().toStdString(), "Locate");
  EXPECT_EQ(hierarchy.btnGroupProps_->toolTip().toStdString(), "View properties for the selected child Group");
  EXPECT_EQ(hierarchy.btnInstanceProps_->toolTip().toStdString(),
            "View properties for the currently selected Instance");
  EXPECT_EQ(hierarchy.btnGroupProps_->size(), QSize(22, 22));

  JEditor::GroupTransformTypePP type(nullptr, nullptr, {});
  QStringList radios;
  // The list order is the order of the expected string, so a swapped pair of captions fails just
  // as a wrong one does.
  for (QRadioButton* radio : {type.rbWorld_, type.rbLocal_, type.rbView_, type.rbRelative_}) {
    radios.append(radio->text());
  }
  EXPECT_EQ(radios.join(",").toStdString(), "World transform,Local transform,View transform,Relative to Group");
  EXPECT_FALSE(type.comboRelative_->isEditable());

  JEditor::GroupOrientationPP orientation(nullptr, nullptr, {});
  EXPECT_EQ(orientation.v3fOriEuler_->title().toStdString(), "Orientation (Euler angles)");
  EXPECT_EQ(orientation.q4fOriQuat_->title().toStdString(), "Orientation (Quaternion)");
  JEditor::GroupScalePP scale(nullptr, nullptr, {});
  EXPECT_EQ(scale.chkUniform_->text().toStdString(), "Uniform");
  EXPECT_EQ(scale.v3fScale_->title().toStdString(), "Scale");

  JEditor::GroupMatrixPP matrix(nullptr, nullptr, {});
  // The layout is looked up by object name among the form's children. The cells below are read
  // through it, so a missing grid must end the test here.
  auto* grid = matrix.findChild<QGridLayout*>(QStringLiteral("layoutMatrix_"));
  ASSERT_NE(grid, nullptr);
  matrix.lbl_m21_->setText("1");
  retranslate(matrix);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The cast gives null for a widget that is not a label, and the assertion stops the test
      // before it is used.
      auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget());
      ASSERT_NE(label, nullptr);
      // Row comes first and both count from 0: row 2, column 1 expects lbl_m21_, the label
      // overwritten above. This ties the member names to the places on the grid.
      EXPECT_EQ(label->objectName(), QStringLiteral("lbl_m%1%2_").arg(row).arg(column));
      // All sixteen cells must show the placeholder, so the overwritten one has to be put back and
      // the other fifteen left with it.
      EXPECT_EQ(label->text().toStdString(), "9.99999999");
    }
  }
}

TEST_F(DialogForms, TheFxClassImageFormLeavesTheRangesToItsPageAndPutsBackItsTexts) {
  JEditor::FXCImagePP image(nullptr, "image", {});
  // 0 to 99 with value 0 is what a fresh QSpinBox has. Finding it after construction shows that
  // the form sets no range of its own; adding one to the form breaks this check.
  for (QSpinBox* spin : {image.spinRows_, image.spinColumns_, image.spinStart_, image.spinEnd_}) {
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 99);
    EXPECT_EQ(spin->value(), 0);
  }
  EXPECT_TRUE(image.btnTexture_->isCheckable());
  EXPECT_FALSE(image.btnTexture_->isChecked());
  // Text and tool tip are separate properties, so both are spoiled to see that retranslation
  // restores each.
  image.btnTexture_->setText("changed");
  image.btnTexture_->setToolTip("changed");
  image.lblStart_->setText("changed");
  retranslate(image);
  EXPECT_EQ(image.btnTexture_->text().toStdString(), "&View Texture");
  EXPECT_EQ(image.btnTexture_->toolTip().toStdString(), "Click this button to view the FX Texture and choose frames.");
  EXPECT_EQ(image.lblStart_->text().toStdString(), "Start Frame:");
  EXPECT_EQ(image.texture_->toolTip().toStdString(), "Select the Texture to be displayed on the FxClass");
  EXPECT_EQ(image.texture_->title().toStdString(), "Texture");

  JEditor::FXCColorPP color(nullptr, "color", {});
  JEditor::FXCPhysicsPP physics(nullptr, "physics", {});
  // These two check boxes carry no caption of their own, so an empty text is the expected result
  // and not a missing translation.
  for (QCheckBox* check : {color.chkBlend_, physics.chkCollide_}) {
    EXPECT_TRUE(check->text().isEmpty());
    EXPECT_FALSE(check->isChecked());
  }
  EXPECT_EQ(color.startColor_->title().toStdString(), "Start color");
  EXPECT_EQ(physics.GroupBox20->title().toStdString(), "Resistance");
  // The control must be a child of the group box itself, not merely placed over it, so that it
  // moves, hides and is disabled together with the group.
  EXPECT_EQ(physics.fssResist1_->parentWidget(), physics.GroupBox20);

  JEditor::FXCParticlePP particle(nullptr, "particle", {});
  EXPECT_EQ(particle.GroupBox17->title().toStdString(), "Orientation (degrees)");
  EXPECT_EQ(particle.lblOriInitPM1_->alignment(), Qt::AlignCenter);
  // A lower bound and not an exact size: the form may open larger where fonts or style make its
  // layout's minimum exceed 326 by 239.
  EXPECT_GE(particle.width(), 326);
  EXPECT_GE(particle.height(), 239);
}

// Covers the dialog and its two display filters. Texts are spoiled in part, retranslated and
// compared as one joined string, and the tool tip check at the end runs over all three forms
// together.
TEST_F(DialogForms, TheMasteringToolFormsCarryTheirNamesAndTextsAndTheCloseButtonAccepts) {
  JEditor::ClumperDlg dialog(nullptr, nullptr, false, {});
  EXPECT_EQ(dialog.objectName().toStdString(), "ClumperDlg");
  // A name that is passed in wins over the class name. The temporary lives to the end of the
  // statement, long enough for its name to be copied out.
  EXPECT_EQ(JEditor::ClumperDlg(nullptr, "named", false, {}).objectName().toStdString(), "named");
  EXPECT_GE(dialog.width(), 822);
  EXPECT_GE(dialog.height(), 437);
  EXPECT_TRUE(dialog.isSizeGripEnabled());
  EXPECT_FALSE(dialog.comboPlatform_->isEditable());
  EXPECT_EQ(dialog.spinScopeRadius_->value(), 1);
  EXPECT_EQ(dialog.btnHelp_->shortcut(), QKeySequence(Qt::Key_F1));
  // Help answers to F1 while Close has no shortcut of its own; as the default button, Close is the
  // one that Enter presses.
  EXPECT_TRUE(dialog.btnClose_->shortcut().isEmpty());
  EXPECT_TRUE(dialog.btnClose_->isDefault());
  EXPECT_TRUE(dialog.btnHelp_->autoDefault() && dialog.btnClose_->autoDefault());
  EXPECT_EQ(dialog.Line2->frameShape(), QFrame::VLine);
  // Three of the seven labels are spoiled; the comparison below covers all seven, so the others
  // must come through retranslation unchanged.
  for (QLabel* label : {dialog.TextLabel1, dialog.lblSpeed_, dialog.lblMemLimitUnits_}) label->setText("changed");
  dialog.setWindowTitle("changed");
  retranslate(dialog);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Mastering Tool");
  QStringList texts;
  for (QLabel* label : {dialog.TextLabel1, dialog.TextLabel1_2, dialog.TextLabel3, dialog.lblSpeed_,
                        dialog.lblSpeedUnits_, dialog.lblMemLimit_, dialog.lblMemLimitUnits_}) {
    texts.append(label->text());
  }
  // The button texts go into the same list, so a single comparison checks ten texts in order:
  // seven labels, then three buttons.
  for (QPushButton* button : {dialog.btnCalculate_, dialog.btnHelp_, dialog.btnClose_}) texts.append(button->text());
  EXPECT_EQ(texts.join(",").toStdString(),
            "Scope Radius:,Zone:,Platform:,Access speed:,Kb/s,Memory Limit:,Mb,Calculate,Help,Close");
  EXPECT_EQ(dialog.comboZone_->title().toStdString(), "Zone");
  // children() lists layouts as well as widgets, so the frame must come without a layout too.
  EXPECT_TRUE(dialog.splitterFrame_->children().isEmpty()) << "the panes are the dialog's to add";
  // The spy has to be connected before the click, because click() runs the slots at once. Counting
  // accepted tells closing by accept from closing by reject, which would leave the count at 0.
  QSignalSpy accepted(&dialog, &QDialog::accepted);
  dialog.btnClose_->click();
  EXPECT_EQ(accepted.count(), 1);

  JEditor::ClumperObjDisplayFilter objects(nullptr, nullptr, {});
  EXPECT_EQ(objects.objectName().toStdString(), "ClumperObjDisplayFilter");
  EXPECT_EQ(objects.windowTitle().toStdString(), "ClumperObjDisplayFilter");
  objects.chkUnique_->setText("changed");
  retranslate(objects);
  // The list still holds the dialog's ten texts and is reused for the filter.
  texts.clear();
  for (QCheckBox* check : {objects.chkEssential_, objects.chkLuxury_, objects.chkUnique_, objects.chkDuplicate_,
                           objects.chkGrouped_}) {
    texts.append(check->text());
    EXPECT_FALSE(check->isChecked());
  }
  texts.append(objects.btnProperties_->text());
  EXPECT_EQ(texts.join(",").toStdString(), "Essential,Luxury,Non-Duplicate,Duplicate,Grouped,Properties");
  EXPECT_EQ(objects.layout()->contentsMargins(), QMargins(4, 4, 4, 4));
  EXPECT_EQ(objects.layout()->spacing(), 6);

  JEditor::ClumperZoneDisplayFilter zones(nullptr, nullptr, {});
  EXPECT_EQ(zones.objectName().toStdString(), "ClumperZoneDisplayFilter");
  EXPECT_EQ(zones.windowTitle().toStdString(), "ClumperZoneDisplayFilter");
  zones.btnProperties_->setText("changed");
  retranslate(zones);
  EXPECT_EQ(zones.btnProperties_->text().toStdString(), "Properties");
  EXPECT_EQ(zones.layout()->contentsMargins(), QMargins(4, 4, 4, 4));
  // The element type is spelled out because the three pointers have different types and a plain
  // braced list could not deduce a common one.
  for (QWidget* form : std::initializer_list<QWidget*>{&dialog, &objects, &zones}) {
    for (const QWidget* widget : form->findChildren<QWidget*>()) {
      // Whatever sits inside the zone combo is left out of the check. A widget is not its own
      // ancestor, so comboZone_ itself is still checked.
      if (dialog.comboZone_->isAncestorOf(widget)) continue;
      EXPECT_TRUE(widget->toolTip().isEmpty() && widget->whatsThis().isEmpty()) << widget->objectName().toStdString();
    }
  }
}

// Runs from the state as built, through spoiled and restored texts, to the tab order and finally
// the Close button.
TEST_F(DialogForms, TheLightLimitFormCarriesItsTextsToolTipsAndTabOrder) {
  LightLimitDlg dialog;
  EXPECT_EQ(dialog.objectName().toStdString(), "LightLimitDlg");
  // With a name given, the fallback to the class name must not apply.
  EXPECT_EQ(LightLimitDlg(nullptr, "named").objectName().toStdString(), "named");
  EXPECT_FALSE(dialog.isModal());
  EXPECT_GE(dialog.width(), 481);
  EXPECT_GE(dialog.height(), 561);
  EXPECT_TRUE(dialog.isSizeGripEnabled());
  // Both properties are checked, as they are independent: a read-only field that is enabled could
  // still take the focus.
  for (QLineEdit* edit : {dialog.edtCurrentZone_, dialog.edtScopeRadius_}) {
    EXPECT_FALSE(edit->isEnabled()) << "no focus for typing";
    EXPECT_TRUE(edit->isReadOnly());
  }
  EXPECT_EQ(dialog.btnHelp_->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(dialog.btnClose_->shortcut().isEmpty());
  EXPECT_TRUE(dialog.btnClose_->isDefault());
  EXPECT_TRUE(dialog.btnHelp_->autoDefault() && dialog.btnClose_->autoDefault());
  EXPECT_TRUE(dialog.listInstances_->allColumnsShowFocus());
  EXPECT_TRUE(dialog.listInstances_->rootIsDecorated());
  // The list must be a child of the group box, so that it follows the group's geometry and enabled
  // state.
  EXPECT_EQ(dialog.listInstances_->parentWidget(), dialog.GroupBox3);

  dialog.setWindowTitle("changed");
  // The caption is set to a plausible other state of the button, and retranslation must still
  // bring back Mark.
  dialog.btnMark_->setText("Unmark");
  dialog.btnMark_->setToolTip("changed");
  dialog.listInstances_->headerItem()->setText(2, "changed");
  retranslate(dialog);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Lighting Limits");
  QStringList labels;
  // The labels are joined in this order, which is also the order in the two adjacent literals
  // below; the compiler joins those into one string.
  for (QLabel* label : {dialog.TextLabel2, dialog.TextLabel2_2, dialog.TextLabel3, dialog.TextLabel3_2,
                        dialog.TextLabel1, dialog.TextLabel2_3}) {
    labels.append(label->text());
  }
  EXPECT_EQ(labels.join(",").toStdString(), "Hard Limit:,Advised Limit:,Show below hard limit:,"
                                            "Show below advised limit:,Camera Zone:,Scope Radius:");
  EXPECT_TRUE(dialog.chkBelowHard_->text().isEmpty() && dialog.chkBelowAdvised_->text().isEmpty());
  EXPECT_EQ(dialog.GroupBox3->title().toStdString(), "Lightable Instances");
  QStringList columns;
  // The loop runs to the actual column count, so an extra column lengthens the string and fails
  // the comparison.
  for (int column = 0; column < dialog.listInstances_->columnCount(); ++column) {
    columns.append(dialog.listInstances_->headerItem()->text(column));
  }
  EXPECT_EQ(columns.join(",").toStdString(), "Instance,Geom,Zone");
  // An empty tool tip in a row is an expectation as well: Help and Close must have none. Of the
  // nine buttons only btnMark_ was spoiled; the others must keep their values.
  const struct {
    QPushButton* button;
    const char* text;
    const char* toolTip;
  } buttons[] = {
      {dialog.btnInstanceProps_, "Instance...", "Show Instance Properties dialog"},
      {dialog.btnGeomProps_, "Geom...", "Show Geom properties dialog"},
      {dialog.btnLocate_, "Locate", "Locate the Instance in the Tree View"},
      {dialog.btnMark_, "Mark", "Mark the Light in the 3D scene"},
      {dialog.btnSetActive_, "Set Active", "Set the Instance active (for editing)"},
      {dialog.btnRefresh_, "Refresh", "Update the Instance list"},
      {dialog.btnPrint_, "Print...", "Print a text version of the Instance list"},
      {dialog.btnHelp_, "Help", ""},
      {dialog.btnClose_, "Close", ""},
  };
  for (const auto& button : buttons) {
    EXPECT_EQ(button.button->text().toStdString(), button.text);
    EXPECT_EQ(button.button->toolTip().toStdString(), button.toolTip);
  }

  // The expected tab order, first to last. The walk below starts from the first entry, so this
  // order is the single place to change when the form's order changes.
  const QWidget* const order[] = {dialog.spinHardLimit_,    dialog.chkBelowHard_,  dialog.spinAdvisedLimit_,
                                  dialog.chkBelowAdvised_,  dialog.edtCurrentZone_, dialog.edtScopeRadius_,
                                  dialog.listInstances_,    dialog.btnInstanceProps_, dialog.btnGeomProps_,
                                  dialog.btnLocate_,        dialog.btnMark_,       dialog.btnSetActive_,
                                  dialog.btnRefresh_,       dialog.btnPrint_,      dialog.btnHelp_,
                                  dialog.btnClose_};
  // The chain also passes the spin boxes' editors and the tree's viewport: only the form's members count.
  QStringList expected;
  // Widgets are matched by object name, so these names must be set and distinct for the comparison
  // to mean anything.
  for (const QWidget* widget : order) expected.append(widget->objectName());
  QStringList chain;
  const QWidget* at = order[0];
  // The focus chain is a ring, so the walk ends when it is back at its start. The test comes after
  // the step, since checking first would stop before the first widget was taken.
  do {
    // Widgets not in the expected list are passed over, and a name is taken only on its first
    // appearance, so the result holds the relative order of the members alone.
    if (expected.contains(at->objectName()) && !chain.contains(at->objectName())) chain.append(at->objectName());
    at = at->nextInFocusChain();
  } while (at != order[0]);
  // A member that is absent from the chain makes the left string shorter, so this finds a missing
  // widget as well as a wrong order.
  EXPECT_EQ(chain.join(",").toStdString(), expected.join(",").toStdString());
  QSignalSpy accepted(&dialog, &QDialog::accepted);
  dialog.btnClose_->click();
  EXPECT_EQ(accepted.count(), 1);
}

}  // namespace
