/*
 * Fills a modal form once, in its constructor: the icon, the two version labels, then the table of
 * tools. The labels keep the text from the form and get the version appended. The table comes from
 * the builders that the plug-in manager lists under the tool key.
 */
#include "help/help_about_impl.h"

#include <QtWidgets/QHeaderView>

#include "editor_icon.h"
#include "jemanager/builder.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/tool.h"
#include "jutils/version.h"

namespace JEditor {

HelpAboutImpl::HelpAboutImpl(PluginManager* plugins)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setupUi(this);
  setObjectName(QStringLiteral("JEditorHelpAboutDlg"));
  setModal(true);
  // Closing deletes the dialog, and the OK button closes it, so it has to be created with new and
  // not on the stack.
  setAttribute(Qt::WA_DeleteOnClose);
  const QPixmap icon = editorIconImage();
  setWindowIcon(QIcon(icon));
  lblPixmap_->setPixmap(icon);
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::close);
  lblLine1_->setText(lblLine1_->text() +
                     QString::fromUtf8(static_cast<const char*>(Utils::Version::theVersion()->asText())));
  lblQtVer_->setText(lblQtVer_->text() + QString::fromLatin1(qVersion()));
  listTools(plugins);
}

void HelpAboutImpl::listTools(PluginManager* plugins) {
  listToolInfo_->clear();
  listToolInfo_->setColumnCount(5);
  listToolInfo_->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Version"), QStringLiteral("Company"),
                                  QStringLiteral("Copyright"), QStringLiteral("Comment")});
  listToolInfo_->header()->setSectionsClickable(false);
  listToolInfo_->setRootIsDecorated(false);
  // The columns are set up before this, so without a manager the list still shows its headings.
  if (!plugins) return;
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(TypeKey::kTool));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    // A builder of another class, or one that gives no info, gets no row.
    auto* builder = dynamic_cast<ToolBuilder*>(builders[index]);
    ToolInfo* info = builder ? builder->info() : nullptr;
    if (!info) continue;
    // The tree widget given as parent takes ownership of the row.
    new QTreeWidgetItem(listToolInfo_, {info->id(), ToolInfo::versionText(info->version()), info->company(),
                                        info->copyright(), info->comment()});
  }
}

}  // namespace JEditor
