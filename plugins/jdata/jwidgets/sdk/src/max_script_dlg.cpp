/*
 * Shows an object's MaxScript and lets the user copy or save it. The constructor fetches the
 * script lines once and keeps them; the edit shows them joined, while saving writes the kept lines
 * separately. Saving runs in stages, each able to end it: ask for a name, settle what happens to
 * an existing file, open, write, then check for errors.
 */
#include "max_script_dlg.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"

namespace {

// The values are the positions of the buttons in the overwrite question, whose answer is compared
// with them; reorder both together.
enum ExistingFileAnswer { Overwrite = 0, Cancel = 1, Append = 2 };

// The letters "ms" on a blue square.
QIcon scriptIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(0, 64, 160));
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("ms"));
  return QIcon(pixmap);
}

}  // namespace

MaxScriptDlg::MaxScriptDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  // A null or empty name falls back to the class name.
  setObjectName(QString::fromUtf8(name && *name ? name : "MaxScriptDlg"));
  setModal(modal);
  // Takes the larger value in each direction: a hint of 400 by 100 gives 400 by 124. The hint
  // depends on the widgets, so this follows setupUi.
  resize(minimumSizeHint().expandedTo(QSize(378, 124)));
}

void MaxScriptDlg::languageChange() { retranslateUi(this); }

namespace JEditor {

MaxScriptDlgImpl::MaxScriptDlgImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : MaxScriptDlg(parent, name, true, flags), object_(object) {
  DlgHelpers::addHelp(this, btnHelp_, "J_Data/maxscriptdlg.html");
  connect(btnCopy_, &QPushButton::clicked, this, &MaxScriptDlgImpl::onCopyClicked);
  connect(btnSave_, &QPushButton::clicked, this, &MaxScriptDlgImpl::onSaveClicked);
  setWindowIcon(scriptIcon());
  populateEditBox();
}

MaxScriptDlgImpl::~MaxScriptDlgImpl() { DlgHelpers::removeHelp(this); }

void MaxScriptDlgImpl::populateEditBox() {
  // Null when the object has no builder or its builder does not offer scripts; the buttons and
  // edit are then disabled.
  auto* script = dynamic_cast<JOIBMaxScript*>(JObjectItemBuilder::forObject(object_));
  if (script) {
    lines_ = script->maxScript(object_);
    // Lines "a" and "b" appear as "a; b".
    edtScript_->setText(lines_.join(QStringLiteral("; ")));
  }
  btnCopy_->setEnabled(script != nullptr);
  btnSave_->setEnabled(script != nullptr);
  edtScript_->setEnabled(script != nullptr);
}

void MaxScriptDlgImpl::onCopyClicked() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  // Takes the text from the edit, not from lines_, so the clipboard gets the one-line form.
  clipboard->setText(edtScript_->text());
}

void MaxScriptDlgImpl::onSaveClicked() {
  const QString fileName = askFileName();
  if (fileName.isEmpty()) return;
  QFile file(fileName);
  if (!openForScript(file)) return;
  QTextStream out(&file);
  for (const QString& line : lines_) out << line << '\n';
  // The empty line ends the script, which keeps it apart from one appended later.
  out << '\n';
  // Pushes buffered text to the file while it is still open, so that a failed write shows in the
  // status tested below.
  out.flush();
  file.close();
  if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
    tell(QStringLiteral("File write failed"), QStringLiteral("Could not write file %1").arg(fileName));
}

QString MaxScriptDlgImpl::askFileName() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::SaveFile;
  chooser.parent = this;
  chooser.filter = QStringLiteral("MaxScript files (*.ms)");
  chooser.name = QStringLiteral("Save MaxScript as");
  chooser.caption = chooser.name;
  const QStringList names = Prompter::current().choose(chooser);
  if (names.isEmpty() || names.first().isEmpty()) return QString();
  const QString& name = names.first();
  // The test is case-sensitive: "a" becomes "a.ms", "a.ms" is kept and "a.MS" becomes "a.MS.ms".
  // The ending is added before the check for an existing file, so that check sees the final name.
  return name.endsWith(QStringLiteral(".ms"), Qt::CaseSensitive) ? name : name + QStringLiteral(".ms");
}

bool MaxScriptDlgImpl::openForScript(QFile& file) {
  // Enough for a new file. An existing one adds Truncate on overwrite, or swaps in an append mode
  // that keeps the contents.
  QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Text;
  if (file.exists()) {
    Prompter::Message question;
    question.kind = Prompter::Kind::Information;
    question.parent = this;
    question.caption = QStringLiteral("Overwrite file ?");
    question.text = QStringLiteral(
                        "The file %1 already exists. Do you want to overwrite it erasing  current contents or append "
                        "to the file ?")
                        .arg(file.fileName());
    question.buttons = {QStringLiteral("&Overwrite"), QStringLiteral("&Cancel"), QStringLiteral("&Append")};
    question.defaultButton = Cancel;
    // Escape and the default button both cancel, so dismissing the question leaves the file
    // untouched.
    question.escapeButton = Cancel;
    const int answer = Prompter::current().message(question);
    if (answer == Overwrite)
      mode |= QIODevice::Truncate;
    else if (answer == Append)
      mode = QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text;
    else
      return false;
  }
  if (file.open(mode)) return true;
  tell(QStringLiteral("File open failed"), QStringLiteral("Could not open file %1").arg(file.fileName()));
  return false;
}

void MaxScriptDlgImpl::tell(const QString& caption, const QString& text) {
  Prompter::Message message;
  message.kind = Prompter::Kind::Information;
  message.parent = this;
  message.caption = caption;
  message.text = text;
  Prompter::current().message(message);
}

}  // namespace JEditor
