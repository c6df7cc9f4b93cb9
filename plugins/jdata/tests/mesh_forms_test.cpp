// The forms of the mesh, intersection-mesh and animation pages and of the clip viewers: named after their
// class without a name, captioned so, opening at their start size or their laid-out minimum, whichever is
// larger, their count and value fields read-only, the track chooser from 1 to 9999, and the viewers' Close
// the default button while Help is not.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <memory>

#include "animation/animation_pp.h"
#include "clip/clip_image_dlg.h"
#include "clip/clip_text_dlg.h"
#include "imesh/imesh_tri_pp.h"
#include "mesh/mesh_tri_pp.h"
#include "mesh/mesh_vert_pp.h"
#include "mesh/mesh_wedge_pp.h"

namespace {

class MeshForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  static void TearDownTestSuite() { application_.reset(); }
  static inline int argc_ = 1;
  static inline char name_[] = "mesh_forms";
  static inline char* argv_[] = {name_, nullptr};
  static inline std::unique_ptr<QApplication> application_;
};

TEST_F(MeshForms, EachIsNamedAfterItsClassOpensAtItsStartSizeAndShowsOnlyReadOnlyFields) {
  const struct {
    const char* name;
    QSize start;
    std::function<QWidget*()> make;
  } forms[] = {
      {"MeshVertPP", {322, 214}, [] { return new JEditor::MeshVertPP(nullptr, nullptr, {}); }},
      {"MeshWedgePP", {320, 212}, [] { return new JEditor::MeshWedgePP(nullptr, nullptr, {}); }},
      {"MeshTriPP", {410, 214}, [] { return new JEditor::MeshTriPP(nullptr, nullptr, {}); }},
      {"IMeshTriPP", {410, 214}, [] { return new JEditor::IMeshTriPP(nullptr, nullptr, {}); }},
      {"AnimationPP", {544, 487}, [] { return new JEditor::AnimationPP(nullptr, nullptr, {}); }},
      {"ClipTextDlg", {470, 381}, [] { return new JEditor::ClipTextDlg(nullptr, nullptr, true, {}); }},
      {"ClipImageDlg", {310, 185}, [] { return new JEditor::ClipImageDlg(nullptr, nullptr, true, {}); }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    std::unique_ptr<QWidget> made(form.make());
    EXPECT_EQ(made->objectName().toStdString(), form.name);
    EXPECT_EQ(made->windowTitle().toStdString(), form.name);
    EXPECT_EQ(made->size(), made->minimumSizeHint().expandedTo(form.start));
    for (QLineEdit* field : made->findChildren<QLineEdit*>()) {
      if (field->objectName().startsWith(QLatin1String("qt_"))) continue;  // a spin box's own field
      EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
    }
    if (auto* close = made->findChild<QPushButton*>(QStringLiteral("btnClose_"))) {
      EXPECT_TRUE(close->isDefault());
      EXPECT_FALSE(made->findChild<QPushButton*>(QStringLiteral("btnHelp_"))->isDefault());
    }
  }
  JEditor::AnimationPP animation(nullptr, nullptr, {});
  EXPECT_EQ(animation.spinTrack_->minimum(), 1);
  EXPECT_EQ(animation.spinTrack_->maximum(), 9999);
  EXPECT_FALSE(animation.chkQuaternion_->isEnabled());
}

}  // namespace
