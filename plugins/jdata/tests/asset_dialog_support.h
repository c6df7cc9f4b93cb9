// What the tests of the camera, portal-instance, shader, light, region and frame-texture dialogs share: the
// sample database opened, an object's dialog opened through the tool with one page found and its
// announcements recorded, a value typed into a float slider as the user types it, whether the sample's file
// is marked changed, and the saved sample as the data shell exports it.
#pragma once

#include <memory>

#include "audio_dialog_support.h"

class FloatScaledSlider;

namespace JDataTest {

class AssetDialogTest : public AudioDialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The object's dialog as the tool opens it (by the object's class type), with its page of that name in
  // front; null when either is missing.
  QWidget* open(const J::Object& object, unsigned int classType, const char* pageName, bool readOnly = false);
  QStringList heard() const { return announced_ ? announced_->heard : QStringList(); }
  void forget() {
    if (announced_) announced_->heard.clear();
  }
  // The slider's edit given the text and left with Tab in its active dialog.
  void type(FloatScaledSlider& slider, const QString& text);
  // Whether the sample's file is marked to be saved.
  bool fileChanged();
  // The objects of the saved sample as the data shell exports them into a file of that name, one element each.
  QStringList exported(const char* name);
  // The one element of the list that holds the text; empty when there is none or more than one.
  static QString elementWith(const QStringList& elements, const QString& text);
  // How many questions the prompter was asked.
  int questionCount() const { return int(prompter_->questions().size()); }

  J::Database database_;
  JEditor::JPropsDlg* dialog_ = nullptr;
  std::unique_ptr<Announcements> announced_;
};

}  // namespace JDataTest
