/*
 * Scripts answers for the export and import wizards and lists the objects of a written document.
 * Both answer functions hand the prompter a lambda that fills the form's widgets directly, found
 * by object name, and returns Accepted without stepping through the pages. Nothing happens until
 * the prompter runs that form, so a test calls them before it triggers the wizard.
 */
#include "jxml_wizard_support.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>

#include "jewidgets/list_selector.h"

namespace JDataTest {

namespace {

// The form's widget of that object name; a form without it fails the test where it is first used.
template <class Widget>
Widget& child(QWidget& form, const QString& name) {
  Widget* found = form.findChild<Widget*>(name);
  if (!found) ADD_FAILURE() << "no widget " << name.toStdString();
  return *found;
}

// Works the selector as a user would: the selection of every available row is set or cleared by
// its text, then the selector's own slot is invoked to take the selected rows over. A name without
// a row selects nothing.
void pickDatabases(QWidget& form, const QStringList& files) {
  auto& selector = child<ListSelector>(form, QStringLiteral("listSelectDatabases_"));
  auto& available = child<QListWidget>(selector, QStringLiteral("listAvailable_"));
  for (int row = 0; row < available.count(); ++row) {
    available.item(row)->setSelected(files.contains(available.item(row)->text()));
  }
  QMetaObject::invokeMethod(&selector, "onAddClicked");
}

}  // namespace

QStringList exportTypeBoxes() {
  return {QStringLiteral("chkEnvironment_"),     QStringLiteral("chkSoundGeoms_"),
          QStringLiteral("chkFxAssets_"),        QStringLiteral("chkSoundClips_"),
          QStringLiteral("chkFxPlacement_"),     QStringLiteral("chkSoundPlacement_"),
          QStringLiteral("chkLightAssets_"),     QStringLiteral("chkCameraPlacement_"),
          QStringLiteral("chkLightPlacement_"),  QStringLiteral("chkOtherPlacement_"),
          QStringLiteral("chkShaders_")};
}

void answerExportWizard(JEditor::ScriptedPrompter& prompter, const ExportChoice& choice) {
  // The choice is captured by value because the lambda runs after this function has returned, when
  // a temporary passed by the caller is gone.
  prompter.answerForm([choice](QDialog& form) {
    const QStringList boxes = choice.boxes.isEmpty() ? exportTypeBoxes() : choice.boxes;
    // Every box is set, not just the wanted ones, so a box that starts ticked is cleared: with
    // only chkShaders_ chosen, the other ten end unticked.
    for (const QString& box : exportTypeBoxes()) child<QCheckBox>(form, box).setChecked(boxes.contains(box));
    if (!choice.databases.isEmpty()) {
      child<QRadioButton>(form, QStringLiteral("rbDatabasesSelected_")).click();
      pickDatabases(form, choice.databases);
    }
    // creatorMode is the index into this array, so the order is fixed and only 0 to 2 are valid.
    const char* creators[] = {"rbCreatorAll_", "rbCreatorJEditor_", "rbCreatorCustom_"};
    child<QRadioButton>(form, QString::fromUtf8(creators[choice.creatorMode])).click();
    child<QLineEdit>(form, QStringLiteral("edtCreator_")).setText(choice.creator);
    child<QLineEdit>(form, QStringLiteral("edtFilename_")).setText(choice.fileName);
    return int(QDialog::Accepted);
  });
}

void answerImportWizard(JEditor::ScriptedPrompter& prompter, const ImportChoice& choice, QStringList* targets) {
  // The targets pointer is copied, not the list, so the caller's list must live until the form has
  // run.
  prompter.answerForm([choice, targets](QDialog& form) {
    auto& combo = child<QComboBox>(form, QStringLiteral("comboDB_"));
    if (targets) {
      // Clearing first keeps entries of an earlier form out of a list that is used again.
      targets->clear();
      for (int index = 0; index < combo.count(); ++index) targets->append(combo.itemText(index));
    }
    if (choice.target >= 0) combo.setCurrentIndex(choice.target);
    child<QCheckBox>(form, QStringLiteral("chkOverwrite_")).setChecked(choice.overwrite);
    child<QLineEdit>(form, QStringLiteral("edtFilename_")).setText(choice.fileName);
    return int(QDialog::Accepted);
  });
}

QStringList objectsOf(const QByteArray& document) {
  // Exactly two spaces at a line's start pick the elements directly below the root; deeper ones
  // are indented further and fail on the third space. The multiline option lets the anchor match
  // at each line. A line starting with <Zone name="yard" after two spaces gives "Zone yard".
  static const QRegularExpression element(QStringLiteral("^  <(\\w+) name=\"([^\"]*)\""),
                                          QRegularExpression::MultilineOption);
  QStringList objects;
  for (auto match = element.globalMatch(QString::fromUtf8(document)); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    objects.append(found.captured(1) + QLatin1Char(' ') + found.captured(2));
  }
  return objects;
}

}  // namespace JDataTest
