/*
 * Holds the name field of the new-object dialogs and decides whether its text is acceptable. The
 * check runs when Return is pressed and when an owning dialog calls it before closing. It goes
 * from cheap to costly: empty text, reserved prefix, then an engine search for a duplicate, with a
 * message at the first failure.
 */
#include "jejwidgets/name_pr.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/prompter.h"
#include "jserver/object.h"
#include "ui_name_prw.h"

using JEditor::BusyMark;
using JEditor::Prompter;

NamePR::NamePR(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<Ui::NamePRW>()) {
  form_->setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  form_->gbNameLayout->setAlignment(form_->rowName, Qt::AlignTop);
  connect(form_->edtName_, &QLineEdit::returnPressed, this, &NamePR::onNameChanged);
  connect(form_->edtName_, &FocusLineEdit::lostFocus, this, &NamePR::lostFocus);
}

NamePR::~NamePR() = default;

QString NamePR::text() const { return form_->edtName_->text(); }

void NamePR::setText(const QString& text) { form_->edtName_->setText(text); }

void NamePR::setTitle(const QString& title) { form_->gbName_->setTitle(title); }

bool NamePR::validate() {
  const QString name = text();
  if (name.isEmpty()) {
    Prompter::information(nullptr, QStringLiteral("Incomplete object name"),
                          QStringLiteral("Please specify an object name"));
    return false;
  }
  // The length test lets "__" alone pass, while "__a" is refused.
  if (name.size() > 2 && name.startsWith(QStringLiteral("__"))) {
    Prompter::information(nullptr, QStringLiteral("Reserved prefix"),
                          QStringLiteral("Prefix '__' is reserved for internal J names"));
    return false;
  }
  // Without a builder there is no class to search, so duplicates go unchecked.
  if (!builder_) return true;
  bool taken = false;
  {
    // The inner scope ends the busy mark before a message can open.
    BusyMark busy;
    taken = J::Object::find(name.toUtf8().constData(), builder_->classType()).valid();
  }
  if (!taken) return true;
  Prompter::information(
      nullptr, QStringLiteral("Duplicate object name"),
      QStringLiteral("Another %1 object already has this name. Please choose another name.").arg(builder_->label()));
  // The rejected name is removed, so validating again without typing fails as empty.
  form_->edtName_->clear();
  return false;
}

void NamePR::onNameChanged() { validate(); }
