/*
 * Builds the four audio forms through one shared helper, which lays out the widgets, names the
 * form and fits its size. Each languageChange() only sets the texts again, leaving the layout and
 * size as they are.
 */
#include "audio/audio_forms.h"

namespace JEditor {

namespace {

// The form is built with its design size, then grows to what its widgets need.
template <class Form>
void setUp(Form* form, const char* name, const char* className) {
  form->setupUi(form);
  // The name is set after setupUi(), so the caller's name, or the class name when that is null or
  // empty, is the one that stays.
  form->setObjectName(QString::fromUtf8(name && *name ? name : className));
  // Width and height grow separately: a 300 by 200 design whose widgets need 340 by 180 becomes
  // 340 by 200.
  form->resize(form->minimumSizeHint().expandedTo(form->size()));
}

}  // namespace

AudioMgrPrefWidget::AudioMgrPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setUp(this, name, "AudioMgrPrefWidget");
}

void AudioMgrPrefWidget::languageChange() { retranslateUi(this); }

MikePrefWidget::MikePrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setUp(this, name, "MikePrefWidget");
}

void MikePrefWidget::languageChange() { retranslateUi(this); }

DX8PrefWidget::DX8PrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setUp(this, name, "DX8PrefWidget");
}

void DX8PrefWidget::languageChange() { retranslateUi(this); }

VolumeSliders::VolumeSliders(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setUp(this, name, "VolumeSliders");
}

void VolumeSliders::languageChange() { retranslateUi(this); }

}  // namespace JEditor
