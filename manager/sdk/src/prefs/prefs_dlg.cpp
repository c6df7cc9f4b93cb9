/*
 * Builds the preferences dialog and links its category tree to a stack of page widgets. Pages are
 * added first, each under a chain of grouping items made from its builder's path; selecting an
 * item then brings its widget, title and help file to the front. An item without a page shows an
 * empty frame instead. Applying walks the whole tree and lets each page copy its form into its
 * builder, reporting progress through the prompter.
 */
#include "prefs_dlg_impl.h"

#include <QtGui/QPixmap>
#include <QtGui/QShortcut>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "jemanager/prompter.h"

namespace JEditor {

namespace {

constexpr const char kDefaultHelp[] = "prefsdlg.html";

// Every item of the tree, each before its children, top-level items in order.
void collect(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& items) {
  items.push_back(item);
  for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), items);
}

}  // namespace

CategoryItem::CategoryItem(QTreeWidgetItem* parent, const QString& text, const Utils::Ref<PrefsPage>& page,
                           QWidget* widget)
    : QTreeWidgetItem(parent, QStringList(text)), page_(page), widget_(widget) {}

CategoryItem::CategoryItem(QTreeWidget* parent, const QString& text) : QTreeWidgetItem(parent, QStringList(text)) {}

PrefsDlgImpl::PrefsDlgImpl(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  setObjectName(QStringLiteral("PrefsDlg"));
  setModal(true);
  setWindowTitle(QStringLiteral("Preferences"));
  QPixmap icon(16, 16);
  icon.fill(Qt::transparent);
  setWindowIcon(QIcon(icon));
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &PrefsDlgImpl::onDisplayHelp);
  connect(btnHelp_, &QPushButton::clicked, this, &PrefsDlgImpl::onDisplayHelp);
  auto* layout = new QVBoxLayout(frameStack_);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(0);
  stack_ = new QStackedWidget(frameStack_);
  stack_->setObjectName(QStringLiteral("stack"));
  layout->addWidget(stack_);
  // The frame shown for items without a page, and before anything is selected.
  emptyFrame_ = new QFrame(stack_);
  emptyFrame_->setFrameShape(QFrame::NoFrame);
  emptyFrame_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(emptyFrame_);
  stack_->setCurrentWidget(emptyFrame_);
  connect(listCategories_, &QTreeWidget::currentItemChanged, this, &PrefsDlgImpl::onSelectionChanged);
  connect(btnApply_, &QPushButton::clicked, this, &PrefsDlgImpl::apply);
}

PrefsDlgImpl::~PrefsDlgImpl() = default;

// Finds the item with this text directly under the parent, or among the top-level items when
// parent is null, and makes a grouping item if there is none. Pages with a common path prefix
// therefore share one branch.
QTreeWidgetItem* PrefsDlgImpl::child(QTreeWidgetItem* parent, const QString& text) {
  const int count = parent ? parent->childCount() : listCategories_->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : listCategories_->topLevelItem(i);
    if (item->text(0) == text) return item;
  }
  QTreeWidgetItem* made = parent ? new CategoryItem(parent, text, {}, nullptr) : new CategoryItem(listCategories_, text);
  made->setExpanded(true);
  return made;
}

// Only ever raises the minimum sizes, so the stack ends up fitting the largest page and does not
// jump when pages change. The extra 20 makes up for the layout margins of 10 on both sides: a hint
// 300 wide gives the frame a minimum of 320.
void PrefsDlgImpl::fitStack(QWidget* widget) {
  const QSize hint = widget->sizeHint();
  if (hint.width() > stack_->minimumWidth()) {
    stack_->setMinimumWidth(hint.width());
    frameStack_->setMinimumWidth(hint.width() + 20);
  }
  if (hint.height() > stack_->minimumHeight()) {
    stack_->setMinimumHeight(hint.height());
    frameStack_->setMinimumHeight(hint.height() + 20);
  }
}

void PrefsDlgImpl::addPage(const QString& root, PrefsPageBuilder& builder, bool projSpecific) {
  const Utils::Ref<PrefsPage> page = builder.createPage();
  if (!page) return;
  QStringList components = builder.name().split(QLatin1Char('/'));
  // Underscores are turned into spaces for display only; the page maps further down use the
  // unchanged builder name as their key.
  for (QString& component : components) component.replace(QLatin1Char('_'), QLatin1Char(' '));
  components.prepend(root);
  QTreeWidgetItem* parent = nullptr;
  // Stops before the last component, which becomes the page's own item. With the root "Not
  // Project-specific", the name "Core/Paths/Help" gives the groups "Not Project-specific", "Core"
  // and "Paths", then the leaf "Help".
  for (int i = 0; i + 1 < components.size(); ++i) parent = child(parent, components[i]);
  QWidget* widget = page->widget();
  // The stack becomes the widget's parent here, so the page's destructor no longer deletes it.
  stack_->addWidget(widget);
  fitStack(widget);
  auto* leaf = new CategoryItem(parent, components.last(), page, widget);
  leaf->setExpanded(true);
  (projSpecific ? projPages_ : appPages_).insert(builder.name(), leaf);
}

void PrefsDlgImpl::show(QTreeWidgetItem* item) {
  // The static cast relies on the tree holding nothing but CategoryItem objects, so new items must
  // be of that type. A null item stays null and leads to the empty frame.
  auto* category = static_cast<CategoryItem*>(item);
  if (category && category->page()) {
    stack_->setCurrentWidget(category->widget());
    lblCatDesc_->setText(category->page()->title());
    helpFile_ = category->page()->helpFile();
  } else {
    stack_->setCurrentWidget(emptyFrame_);
    lblCatDesc_->clear();
    helpFile_.clear();
  }
  update();
}

void PrefsDlgImpl::onSelectionChanged(QTreeWidgetItem* item) { show(item); }

void PrefsDlgImpl::onDisplayHelp() {
  emit displayHelp(helpFile_.isEmpty() ? QString::fromUtf8(kDefaultHelp) : helpFile_);
}

void PrefsDlgImpl::setPage(bool projSpecific, const char* pageID) {
  // The identifier must be the builder's full name as registered, without the root label. A null
  // or unknown one leaves the display as it is.
  if (!pageID) return;
  const QMap<QString, CategoryItem*>& pages = projSpecific ? projPages_ : appPages_;
  const auto found = pages.constFind(QString::fromUtf8(pageID));
  if (found != pages.constEnd()) show(found.value());
}

void PrefsDlgImpl::apply() {
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < listCategories_->topLevelItemCount(); ++i) collect(listCategories_->topLevelItem(i), items);
  // Grouping items count as steps too. The minimum of 2 makes the closing value of count - 1 at
  // least 1: a single item reports 0 and then 1, five items report 0 to 4.
  const int count = std::max<int>(2, static_cast<int>(items.size()));
  Prompter::ProgressRequest request;
  request.parent = this;
  request.label = QStringLiteral("Applying preferences changes...");
  request.total = count;
  request.name = QStringLiteral("Progress");
  request.minimumDuration = 0;
  std::unique_ptr<Prompter::Progress> progress = Prompter::current().progress(request);
  progress->setValue(0);
  int step = 0;
  for (QTreeWidgetItem* item : items) {
    progress->setValue(step++);
    // Grouping items have no page and just advance the progress.
    if (const Utils::Ref<PrefsPage>& page = static_cast<CategoryItem*>(item)->page()) page->apply();
  }
  progress->setValue(count - 1);
}

}  // namespace JEditor
