// The shader dialog over the sample's "CRATE" (white, shininess 15, the texture "PLANKS" as its diffuse map):
// the Object tab and its five; "FrameTexture" chosen for a plain map listing frame textures and removing the
// map, the tree told of it; a camera-texture map shown as such without a write; a shininess above 1000 shown
// as 1000 and kept, moves within 0.001 writing nothing; the use-colour boxes disabling their pickers at once;
// the alpha mask shown and never editable; colours picked through the prompter and the effects toggled; a
// change from elsewhere re-reading every page; and a read-only dialog that lets nothing be edited.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "asset_dialog_support.h"
#include "environment_dialog_support.h"
#include "geometry_fixtures.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgba_picker.h"
#include "jserver/shader.h"

namespace JDataTest {
namespace {

// Opens the property dialog on the sample's "CRATE" and reaches the widgets of its pages by name.
// The shader's state is checked through crate_ directly, so a test can tell what the dialog shows
// from what the engine holds.
class ShaderDialog : public AssetDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    if (IsSkipped()) return;
    crate_ = J::Shader::find("CRATE");
    planks_ = J::Texture::find("PLANKS");
    ASSERT_TRUE(crate_.valid() && planks_.valid());
    // The tests that replace the map and undo it count on this starting state.
    ASSERT_EQ(crate_.diffuseMap(), planks_);
  }

  QWidget* open(const char* pageName = "DiffusePPImpl", bool readOnly = false) {
    return AssetDialogTest::open(crate_, J::Shader::classType(), pageName, readOnly);
  }
  template <class Widget>
  Widget& on(const char* pageName, const char* name) {
    // Dereferences dialog_, so open() has to come first. The widget is looked up again on each
    // call and may be on a page other than the opened one.
    return *widget<Widget>(*page<QWidget>(*dialog_, pageName), name);
  }
  // The user's click on the check box of the page, the page brought to the front.
  void tick(const char* pageName, const char* name) { on<QCheckBox>(pageName, name).click(); }
  QPushButton& swatchOf(const char* pageName, const char* picker) {
    // The picker is a compound widget: its inner button takes the click that asks for a colour,
    // and the button's enabled state tells whether the picker can be used.
    return *on<RGBPicker>(pageName, picker).findChild<QPushButton*>(QStringLiteral("btnSwatch_"));
  }

  J::Shader crate_;
  J::Texture planks_;
};

TEST_F(ShaderDialog, ShowsTheDiffuseMapOfItsTypeUnderTheObjectTabAndItsFive) {
  QWidget* diffuse = open();
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(dialog_->objectName(), "ShaderPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "Shader CRATE - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Diffuse", "Specular", "Ambient", "Emissive", "Effects"}));
  QComboBox& types = *widget<QComboBox>(*diffuse, "comboTextureType_");
  EXPECT_EQ(entries(types), (QStringList{"Texture", "FrameTexture", "CameraTexture"}));
  EXPECT_EQ(types.currentText(), "Texture");
  EXPECT_EQ(shownObject(*widget<ClassCombo>(*diffuse, "comboDiffuseMap_")), "PLANKS");
  EXPECT_TRUE(widget<QCheckBox>(*diffuse, "chkUseShaderDiffuse_")->isChecked());
  // The value is laid out as alpha, red, green, blue, so this is opaque white.
  EXPECT_EQ(widget<RGBAPicker>(*diffuse, "rgbaDiffuse_")->value().value(), 0xffffffffu);
  EXPECT_EQ(shownValue(on<FloatScaledSlider>("SpecularPPImpl", "fssShininess_")), "15");
}

TEST_F(ShaderDialog, FrameTextureForAPlainMapListsFrameTexturesAndRemovesTheMapTellingTheTree) {
  // Made before the dialog opens, so that the list of frame textures has a named entry beside the
  // two fixed ones.
  const J::FrameTexture flames = J::FrameTexture::create("FLAMES", planks_, 2, 2, database_);
  ASSERT_TRUE(flames.valid());
  QWidget* diffuse = open();
  ASSERT_NE(diffuse, nullptr);
  QSignalSpy children(dialog_, &JEditor::JPropsDlg::childrenChanged);
  ClassCombo& maps = *widget<ClassCombo>(*diffuse, "comboDiffuseMap_");
  activate(*dialog_);
  pick(*widget<QComboBox>(*diffuse, "comboTextureType_"), "FrameTexture");
  // "PLANKS" is a plain texture and cannot stay under the new type, so choosing the type alone
  // already writes to the shader.
  EXPECT_FALSE(crate_.diffuseMap().valid());
  EXPECT_EQ(heard(), (QStringList{"object", "children"}));
  EXPECT_EQ(children.count(), 1);
  // With the map gone there is nothing left to derive the type from, so the box must keep the
  // user's choice, or the list would fall back to plain textures.
  EXPECT_EQ(entries(maps), (QStringList{"<null>", "<unnamed>", "FLAMES"})) << "the type stays after the map went";
  // Clears what was heard, so that the next check covers the second pick alone.
  forget();
  pick(maps, "FLAMES");
  EXPECT_EQ(crate_.diffuseMap(), flames);
  EXPECT_EQ(heard(), (QStringList{"object", "children"}));
  EXPECT_EQ(widget<QComboBox>(*diffuse, "comboTextureType_")->currentText(), "FrameTexture");
  deactivate();
  // A single undo goes past both the chosen map and its removal, back to "PLANKS": the edits
  // between activate() and deactivate() form one step.
  history().undo();
  EXPECT_EQ(crate_.diffuseMap(), planks_);
}

TEST_F(ShaderDialog, ACameraTextureMapShowsAsSuchWithoutAWriteAndAShininessAboveAThousandIsKept) {
  const J::TextureEffect view = cameraTextureOf(database_, "VIEW");
  ASSERT_TRUE(view.valid());
  // Set on the shader directly and before the snapshot, so that both values belong to the state
  // that has to survive the dialog.
  ASSERT_EQ(crate_.setDiffuseMap(view), 0u);
  ASSERT_EQ(crate_.setShininess(1500.0f), 0u);
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(crate_);
  const int steps = history().undoCount();
  QWidget* diffuse = open();
  ASSERT_NE(diffuse, nullptr);
  activate(*dialog_);
  // Makes the pages read the shader again while the dialog is active, the moment at which a
  // control that limits its value could write it back.
  dialog_->onObjectChanged(crate_);
  deactivate();
  EXPECT_EQ(widget<QComboBox>(*diffuse, "comboTextureType_")->currentText(), "CameraTexture");
  EXPECT_EQ(shownObject(*widget<ClassCombo>(*diffuse, "comboDiffuseMap_")), "VIEW");
  // The slider stops at 1000 while the shader keeps 1500; writing the shown value back would lose
  // the difference.
  EXPECT_EQ(shownValue(on<FloatScaledSlider>("SpecularPPImpl", "fssShininess_")), "1000");
  EXPECT_EQ(crate_.shininess(), 1500.0f);
  EXPECT_TRUE(sameSnapshot(*before, crate_));
  // No undo step, no changed file and no notice to the tree: together with the snapshot these rule
  // out even a write that leaves the values equal.
  EXPECT_EQ(history().undoCount(), steps);
  EXPECT_FALSE(fileChanged());
  EXPECT_EQ(heard(), QStringList());
}

TEST_F(ShaderDialog, ShininessMovesWithinAThousandthWriteNothing) {
  ASSERT_NE(open("SpecularPPImpl"), nullptr);
  FloatScaledSlider& shininess = on<FloatScaledSlider>("SpecularPPImpl", "fssShininess_");
  activate(*dialog_);
  // 15.0005 differs from 15 by 0.0005, below the threshold of 0.001, so the shader keeps exactly
  // 15. The 40 typed next is far beyond it and is written.
  type(shininess, "15.0005");
  EXPECT_EQ(crate_.shininess(), 15.0f);
  EXPECT_EQ(heard(), QStringList());
  type(shininess, "40");
  EXPECT_EQ(crate_.shininess(), 40.0f);
  EXPECT_EQ(heard(), QStringList{"object"});
}

TEST_F(ShaderDialog, TheUseColourBoxesDisableTheirPickersAtOnceAndTheAlphaMaskIsNeverEditable) {
  QWidget* diffuse = open();
  ASSERT_NE(diffuse, nullptr);
  activate(*dialog_);
  EXPECT_FALSE(widget<QCheckBox>(*diffuse, "chkAlphaMask_")->isEnabled());
  click(*widget<QCheckBox>(*diffuse, "chkUseShaderDiffuse_"));
  EXPECT_FALSE(crate_.useMaterialDiffuse());
  // Checked straight after the click, with no notice from the tool in between, so the page itself
  // has to update the picker.
  EXPECT_FALSE(swatchOf("DiffusePPImpl", "rgbaDiffuse_").isEnabled());
  QCheckBox& useAmbient = on<QCheckBox>("AmbientPPImpl", "chkUseShaderAmbient_");
  click(useAmbient);
  EXPECT_FALSE(crate_.useMaterialAmbient());
  EXPECT_FALSE(swatchOf("AmbientPPImpl", "rgbAmbient_").isEnabled());
  click(useAmbient);
  EXPECT_TRUE(swatchOf("AmbientPPImpl", "rgbAmbient_").isEnabled());

  // The box cannot be clicked, so the flag is set on the shader and the dialog is told of the
  // change by hand.
  ASSERT_EQ(crate_.setAlphaMask(true), 0u);
  tool()->onObjectChanged(crate_);
  EXPECT_TRUE(widget<QCheckBox>(*diffuse, "chkAlphaMask_")->isChecked()) << "the engine's flag is shown";
  EXPECT_FALSE(widget<QCheckBox>(*diffuse, "chkAlphaMask_")->isEnabled());
}

TEST_F(ShaderDialog, ADiffuseWriteHasTheShaderDecideAgainHowItBlendsAndThePageShowsIt) {
  ASSERT_EQ(crate_.setDiffuseMap(textureWithHoles(database_, "HOLES")), 0u);
  // Cleared after the map is set, so that the mask starts out false whatever setting the map did
  // to it.
  ASSERT_EQ(crate_.setAlphaMask(false), 0u);
  QWidget* diffuse = open();
  ASSERT_NE(diffuse, nullptr);
  ASSERT_FALSE(widget<QCheckBox>(*diffuse, "chkAlphaMask_")->isChecked());
  activate(*dialog_);
  // The answer has to be laid down before the click, because the click asks for the colour at
  // once.
  prompter_->answerColour(QColor(128, 128, 128, 255));
  click(swatchOf("DiffusePPImpl", "rgbaDiffuse_"));
  // 128 is 0x80 in each channel and the alpha of 255 is 0xff, which gives 0xff808080.
  EXPECT_EQ(Maths::Color4b(crate_.diffuseColor()).value(), 0xff808080u);
  // Nobody ticked the mask: the colour write alone turned it on, and the page has to show the new
  // flag although its box was not touched.
  EXPECT_TRUE(crate_.alphaMask()) << "the map's alpha only cuts holes";
  EXPECT_TRUE(widget<QCheckBox>(*diffuse, "chkAlphaMask_")->isChecked());
}

TEST_F(ShaderDialog, ColoursArePickedThroughThePrompterAndTheEffectsToggled) {
  ASSERT_NE(open(), nullptr);
  activate(*dialog_);
  const struct {
    const char* page;
    const char* picker;
    QColor chosen;
    // A pointer to the getter lets one loop check four different colours of the shader.
    Maths::Vec4<float> (J::Shader::*colour)() const;
    // Alpha comes first: red with alpha 128 is stored as 0x80ff0000. The colours given without
    // alpha are opaque, so (16, 32, 48) becomes 0xff102030.
    unsigned int stored;
  } picks[] = {{"DiffusePPImpl", "rgbaDiffuse_", QColor(255, 0, 0, 128), &J::Shader::diffuseColor, 0x80ff0000u},
               {"SpecularPPImpl", "rgbSpecular_", QColor(0, 255, 0), &J::Shader::specularColor, 0xff00ff00u},
               {"AmbientPPImpl", "rgbAmbient_", QColor(0, 0, 255), &J::Shader::ambientColor, 0xff0000ffu},
               {"EmissivePPImpl", "rgbEmissive_", QColor(16, 32, 48), &J::Shader::emissiveColor, 0xff102030u}};
  for (const auto& chosen : picks) {
    SCOPED_TRACE(chosen.picker);
    prompter_->answerColour(chosen.chosen);
    click(swatchOf(chosen.page, chosen.picker));
    EXPECT_EQ(Maths::Color4b((crate_.*chosen.colour)()).value(), chosen.stored);
  }
  for (const char* box : {"chkDisableDepthWrite_", "chkAdditiveBlend_", "chkClampedAddressing_"}) {
    // Each box is clicked once and starts unticked, so the flags are expected to be true
    // afterwards.
    tick("EffectsPPImpl", box);
  }
  EXPECT_TRUE(crate_.depthWriteDisable());
  EXPECT_TRUE(crate_.additiveBlend());
  EXPECT_TRUE(crate_.clampedTextureAddressing());
  deactivate();
  EXPECT_TRUE(fileChanged());
}

TEST_F(ShaderDialog, AChangeFromElsewhereReReadsEveryPage) {
  ASSERT_NE(open(), nullptr);
  ASSERT_EQ(crate_.setAdditiveBlend(true), 0u);
  ASSERT_EQ(crate_.setEmissiveColor(Maths::Vec4<float>(Maths::Color4b(0xff204060u))), 0u);
  ASSERT_EQ(crate_.setUseMaterialDiffuse(false), 0u);
  // One notice covers three changes that lie on three pages, of which only the diffuse page was
  // asked for on opening; the others must be read again as well.
  tool()->onObjectChanged(crate_);
  EXPECT_TRUE(on<QCheckBox>("EffectsPPImpl", "chkAdditiveBlend_").isChecked());
  EXPECT_EQ(on<RGBPicker>("EmissivePPImpl", "rgbEmissive_").value().value(), 0xff204060u);
  EXPECT_FALSE(on<QCheckBox>("DiffusePPImpl", "chkUseShaderDiffuse_").isChecked());
}

TEST_F(ShaderDialog, AReadOnlyDialogLetsNothingBeEdited) {
  QWidget* diffuse = open("DiffusePPImpl", true);
  ASSERT_NE(diffuse, nullptr);
  for (const char* name : {"chkUseShaderDiffuse_", "chkAlphaMask_"}) {
    EXPECT_FALSE(widget<QCheckBox>(*diffuse, name)->isEnabled()) << name;
  }
  EXPECT_FALSE(widget<QComboBox>(*diffuse, "comboTextureType_")->isEnabled());
  // The class combo is a compound widget, so the state is read from the combo box inside it.
  EXPECT_FALSE(comboOf(*widget<ClassCombo>(*diffuse, "comboDiffuseMap_")).isEnabled());
  // The first entry spells out std::pair because the list's element type is deduced from it; the
  // bare braces that follow could not supply one.
  for (const auto& [pageName, picker] : {std::pair{"DiffusePPImpl", "rgbaDiffuse_"}, {"SpecularPPImpl", "rgbSpecular_"},
                                        {"AmbientPPImpl", "rgbAmbient_"}, {"EmissivePPImpl", "rgbEmissive_"}}) {
    EXPECT_FALSE(swatchOf(pageName, picker).isEnabled()) << picker;
  }
  EXPECT_FALSE(on<FloatScaledSlider>("SpecularPPImpl", "fssShininess_").isEnabled());
  EXPECT_FALSE(on<QCheckBox>("AmbientPPImpl", "chkUseShaderAmbient_").isEnabled());
  for (const char* box : {"chkDisableDepthWrite_", "chkAdditiveBlend_", "chkClampedAddressing_"}) {
    EXPECT_FALSE(on<QCheckBox>("EffectsPPImpl", box).isEnabled()) << box;
  }
}

}  // namespace
}  // namespace JDataTest
