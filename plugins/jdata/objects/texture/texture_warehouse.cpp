/*
 * Shows the textures as the child rows of one tree node and imports an image file as a texture.
 * Filling the node walks the texture objects, drops the internal ones and syncs the rows with the
 * rest. An import asks for a file, then for a database, and stops if either is not chosen. It then
 * runs the texture creator with this node as listener; the creator's reports set made_, which the
 * import reads afterwards to decide whether the texture is marked changed.
 */
#include "texture/texture_warehouse.h"

#include <QtGui/QColor>
#include <QtWidgets/QTreeWidgetItem>
#include <QtWidgets/QMenu>

#include <vector>

#include "common/warehouse_rows.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/markup.h"
#include "jserver/object_iterator.h"
#include "jserver/texture.h"
#include "texture/texture_builder.h"

namespace JEditor {

namespace {

// Without a file handler the list is empty, which disables the import action and leaves the
// database prompt without entries.
Utils::Vector<Utils::Ref<JFileItem>> writableFiles() {
  JFileHandler* files = getJFileHandler();
  return files ? files->writableFileItems() : Utils::Vector<Utils::Ref<JFileItem>>();
}

QString chooseTextureFile() {
  Prompter::Chooser chooser;
  chooser.kind = Prompter::Kind::OpenFile;
  chooser.filter = QStringLiteral("Texture Files (*.tga *.jpg *.bmp *.png)");
  chooser.name = QStringLiteral("Import texture file");
  chooser.caption = QStringLiteral("Select texture file name");
  const QStringList chosen = Prompter::current().choose(chooser);
  // An empty string stands for a cancelled prompt, and onImportTexture stops on it.
  return chosen.isEmpty() ? QString() : chosen.front();
}

// The database of the writable file the user picks by its name, the names sorted; invalid when cancelled.
J::Database chooseDatabase() {
  const Utils::Vector<Utils::Ref<JFileItem>> files = writableFiles();
  Prompter::TextRequest request;
  request.kind = Prompter::Kind::Item;
  request.caption = QStringLiteral("Database for import");
  request.label = QStringLiteral("Select a Database to import the Texture into");
  for (unsigned int index = 0; index < files.count(); ++index) request.items.append(files[index]->displayName());
  // Only the names are sorted, not the files, so a position in the request does not match one in
  // the file list; the choice is looked up by name instead.
  request.items.sort();
  QString choice;
  if (!Prompter::current().askText(request, choice) || choice.isEmpty()) return J::Database();
  for (unsigned int index = 0; index < files.count(); ++index) {
    if (files[index]->displayName() == choice) return files[index]->database();
  }
  return J::Database();
}

}  // namespace

TextureWarehouse::TextureWarehouse(TextureBuilder& builder) : builder_(&builder) {}
TextureWarehouse::~TextureWarehouse() = default;

QString TextureWarehouse::text() { return builder_->pluralLabel(); }
QString TextureWarehouse::typeText() { return QString(); }
QString TextureWarehouse::columnText(int) { return QString(); }
QString TextureWarehouse::toolTip() { return QStringLiteral("All Textures. Expand to see individual objects."); }
QPixmap* TextureWarehouse::pixmap() { return const_cast<QPixmap*>(builder_->pixmap()); }
QColor TextureWarehouse::textColour() { return QColor(0, 0, 0); }

void TextureWarehouse::populate() {
  // The node is null until setNode has been called, and the cast also gives null for a node of
  // another type; in both cases no rows are built.
  auto* shown = dynamic_cast<TreeNode*>(node_);
  if (!shown) return;
  BusyMark busy;
  JData* tool = getJData();
  std::vector<J::Concept> textures;
  for (J::ObjectIterator at = J::ObjectIterator::create(builder_->classType(), J::Database()); at.valid();
       at.next()) {
    const J::Object texture = at.current();
    // Without the tool no texture can be recognised as internal, so all of them are listed.
    if (!(tool && tool->isInternal(texture))) textures.push_back(J::Concept(texture));
  }
  syncWarehouseRows(*shown, *builder_, textures);
}

bool TextureWarehouse::allowOpen(bool) { return true; }
bool TextureWarehouse::rebuildOnOpen() { return true; }
bool TextureWarehouse::expandable() { return true; }
void TextureWarehouse::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* TextureWarehouse::node() { return node_; }
void TextureWarehouse::returnPressed() {}

Utils::Ref<RefHolder> TextureWarehouse::contextMenu(QMenu* menu) {
  // The writable files are counted when the menu is built, so the action's state is as old as the
  // open menu.
  menu->addAction(QStringLiteral("Import Texture"), this, &TextureWarehouse::onImportTexture)
      ->setEnabled(writableFiles().count() > 0);
  return RefHolder::create(this);
}

bool TextureWarehouse::readOnly() { return false; }

// An invalid object is passed over and leaves made_ as it was; a single valid one is enough to set
// it.
void TextureWarehouse::objectCreated(const J::Object& object) {
  if (!object.valid()) return;
  Markup::addCreateMarkup(object);
  made_ = true;
}

void TextureWarehouse::onImportTexture() {
  const QString path = chooseTextureFile();
  if (path.isEmpty()) return;
  const J::Database database = chooseDatabase();
  if (!database.valid()) return;
  BusyMark busy;
  // The node outlives an import, so a flag left true by an earlier one would mark a texture
  // changed although nothing was made this time.
  made_ = false;
  const Utils::Ref<JServerHelpers::TextureCreator> creator = JServerHelpers::TextureCreator::create();
  // Listener and database must be set before textureForMap, which does the work with them.
  creator->addListener(this);
  creator->setDatabase(database);
  // The temporary UTF-8 bytes live until the end of this statement, so the pointer stays good for
  // the whole call.
  const J::Texture texture = creator->textureForMap(path.toUtf8().constData(), false);
  JData* tool = getJData();
  if (!tool || !texture.valid()) return;
  tool->onObjectLifetime(texture, true);
  // A valid texture may come back with no object reported as made; it is then announced to the
  // tool but not marked changed.
  if (made_) tool->markChanged(texture);
}

}  // namespace JEditor
