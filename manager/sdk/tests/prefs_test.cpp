// The preferences: the bag layout in the configuration store, the project pages with their orphans through the
// file manager and the project file, the dialog driven through its widgets, settings files, the export and
// import of application preferences, and the built-in pages with their setter rule, bounds and forms.
#include <QtCore/QMetaObject>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeWidget>

#include "app_prefs_transfer.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/help_pref.h"
#include "jemanager/monitor_pref.h"
#include "jemanager/plugin_pref.h"
#include "jemanager/project_content.h"
#include "jemanager/uipref.h"
#include "jsys/config.h"
#include "prefs_dlg_impl.h"
#include "prefs_manager_impl.h"
#include "prefs_store.h"
#include "project_fakes.h"
#include "settings_file_impl.h"
#include "user_interface_manager_impl.h"

namespace {

using JEditor::PrefsManagerImpl;
using JEditor::ProjectContent;
using JEditor::PropertyBag;
using JEditor::ScriptedPrompter;
using JEditor::SettingsFileImpl;
using JEditor::UIPref;
using ProjectTest::readFile;
using ProjectTest::writeFile;
using Utils::Ref;

QString storedText(const QString& key) {
  char text[2048] = {};
  return JIF_GetConfigString(key.toUtf8().constData(), text, sizeof text) == 0 ? QString::fromUtf8(text)
                                                                                : QStringLiteral("<none>");
}

// A missing number gives -1, so a Size of 0, which is a saved empty bag, can be told from a bag
// that was never saved.
int storedNumber(const QString& key) {
  int32_t value = -1;
  return JIF_GetConfigNumber(key.toUtf8().constData(), &value) == 0 ? value : -1;
}

// The keys of a bag in order with their texts, nested bags in braces.
QString describe(const Ref<PropertyBag>& bag) {
  if (!bag) return QStringLiteral("<none>");
  QStringList parts;
  // Nested bags are described by the same function: a bag with a=x and a bag Colours of red=1 and
  // blue=2 gives "Colours={blue=2 red=1} a=x".
  for (Ref<JEditor::PropertyBagIterator> at = bag->iterator(); at->valid(); at->next()) {
    parts << at->key() + "=" + (at->item()->isBag() ? "{" + describe(at->bag()) + "}" : at->stringValue());
  }
  return parts.join(QLatin1Char(' '));
}

// The order of the entries has no effect on the result, as a bag is walked in key order: red given
// before blue comes out after it.
Ref<PropertyBag> bagOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Ref<PropertyBag> bag = PropertyBag::create();
  for (const auto& entry : entries) bag->setString(entry.first, entry.second);
  return bag;
}

// A page of either kind whose settings are one bag, a value shown in a line edit.
template <typename Base>
class BagPage : public Base {
 public:
  // The path is the page's name, its place in the dialog's tree and, after "JEditor.Preferences.",
  // its prefix in the store. With showsPage false the page has settings but no form.
  explicit BagPage(const char* path, bool showsPage = true) : path_(QString::fromUtf8(path)), showsPage_(showsPage) {}
  QString name() override { return path_; }
  Ref<JEditor::PrefsPage> createPage() override;
  void read(const Ref<PropertyBag>& bag) override {
    // Counted so that a test can see a read that leaves the bag empty. A null reference stands for
    // the defaults, here a new empty bag, so the other methods need no null check.
    ++reads;
    bag_ = bag ? bag : PropertyBag::create();
  }
  Ref<PropertyBag> write() override { return bag_; }
  // The setter rule: a change only when the value differs.
  void set(const char* key, const char* value) {
    QString current;
    bag_->getString(key, current);
    // Without this return, Apply in the dialog would make untouched pages emit as well, and the
    // single change expected there would become several.
    if (current == QString::fromUtf8(value)) return;
    bag_->setString(key, value);
    // Emitted after the bag holds the new value, since the manager saves an application page
    // during this signal. The this-> is needed because changed() comes from the template
    // parameter.
    emit this->changed();
  }
  // Edits made through this reference go past set() and emit nothing.
  Ref<PropertyBag>& bag() { return bag_; }
  int reads = 0;
  int applies = 0;

 private:
  QString path_;
  bool showsPage_;
  Ref<PropertyBag> bag_ = PropertyBag::create();
};

// The form of a BagPage: the line edit takes "value" from the bag when it is made, and apply()
// sends the text back through set(), so an unchanged text emits nothing. The builder is held by
// reference and has to outlive the view.
template <typename Base>
class BagPageView : public JEditor::PrefsPage {
 public:
  explicit BagPageView(BagPage<Base>& builder) : builder_(builder), edit_(new QLineEdit) {
    // The page's path as object name lets a test find this edit inside the dialog.
    edit_->setObjectName(builder.name());
    QString value;
    builder.bag()->getString("value", value);
    edit_->setText(value);
  }
  // Once a dialog has put the edit into its widget tree, the Qt parent deletes it. The view
  // deletes it just while it has no parent, and the QPointer is null when it is already gone, so
  // it is not deleted twice.
  ~BagPageView() override {
    if (edit_ && !edit_->parent()) delete edit_;
  }
  QString title() override { return builder_.name() + " title"; }
  QWidget* widget() override { return edit_; }
  void apply() override {
    ++builder_.applies;
    builder_.set("value", edit_->text().toUtf8().constData());
  }
  // A path ending in "Help", such as Proj/Help, gives a page without a help file.
  QString helpFile() override { return builder_.name().endsWith(QLatin1String("Help")) ? QString() : "page.html"; }

 private:
  BagPage<Base>& builder_;
  QPointer<QLineEdit> edit_;
};

// Defined down here because BagPageView has to be complete. The null reference of a page without a
// form keeps it out of the dialog's tree.
template <typename Base>
Ref<JEditor::PrefsPage> BagPage<Base>::createPage() {
  return showsPage_ ? Ref<JEditor::PrefsPage>(new BagPageView<Base>(*this)) : Ref<JEditor::PrefsPage>();
}

using AppPage = BagPage<JEditor::AppPrefsPageBuilder>;
using ProjPage = BagPage<JEditor::ProjPrefsPageBuilder>;

// Serves code that asks the manager for its preferences, such as the main window's menu. The
// reference is null until the fixture's prefs() fills it.
class PrefsManagerOwner : public ProjectTest::FakeManager {
 public:
  Ref<JEditor::PrefsManager> prefsManager() override { return prefs; }
  Ref<JEditor::PrefsManager> prefs;
};

// SetUp() registers the pages, prefs() then builds the manager over them, and the tests work
// through page edits, the dialog or files. Member order matters: prefs_ comes last and is released
// first, while the file manager, the pages and the plug-ins it was built on still exist.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    writeFile(path("base.j"), "base");
    JEditor::BaseJPref::instance().setBaseJPath(path("base.j"));
    // The element type is spelled out because these addresses belong to different classes, from
    // which no common type would be deduced.
    for (JEditor::Builder* builder : std::initializer_list<JEditor::Builder*>{
             &UIPref::instance(), &JEditor::MonitorPref::instance(), &appPage_, &nestedPage_, &hiddenPage_,
             &projPage_, &otherProjPage_}) {
      manager_.plugins().registerBuilder(builder);
    }
  }

  QString path(const QString& name) const { return folder_.filePath(name); }

  // Built at the first call, so a test can fill the store beforehand. withFiles counts in that
  // call alone: prefs(true) has to come before a plain prefs(), or the manager stays without a
  // file manager.
  PrefsManagerImpl& prefs(bool withFiles = false) {
    if (!prefs_) {
      if (withFiles) files_ = new JEditor::FileManagerImpl(manager_, QString());
      prefs_ = new PrefsManagerImpl(manager_.plugins(), files_.get());
      manager_.prefs = prefs_;
    }
    return *prefs_;
  }

  // The dialog as the prompter would show it, handed to the test's hands.
  void runDialog(const std::function<int(JEditor::PrefsDlgImpl&)>& hands) {
    // Queued before showPrefs(), which runs the form and returns when the hands are done; what
    // they return is the dialog's result. The cast to a reference throws if another form is shown.
    prompter_.answerForm([hands](QDialog& form) { return hands(dynamic_cast<JEditor::PrefsDlgImpl&>(form)); });
    prefs().showPrefs();
  }

  static QStringList treeTexts(QTreeWidget* tree) {
    QStringList texts;
    // A std::function captured by reference lets the lambda call itself. Parents come before their
    // children, each level indented by two spaces.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      texts << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return texts;
  }

  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  QTemporaryDir folder_;
  PrefsManagerOwner manager_;
  AppPage appPage_{"Tools/Camera_Light"};
  AppPage nestedPage_{"A/B"};
  // Registered and saved like the others, but createPage() gives null for it.
  AppPage hiddenPage_{"Tools/Hidden", false};
  ProjPage projPage_{"Proj/Page"};
  ProjPage otherProjPage_{"Proj/Help"};
  ScriptedPrompter prompter_;
  Ref<JEditor::FileManagerImpl> files_;
  Ref<PrefsManagerImpl> prefs_;
};

TEST_F(PrefsTest, SavedPagesLieInTheStoreInKeyOrderWithNestedBagsUnderTheirOwnPrefix) {
  // The manager has to exist before the bags are filled: it reads the application pages when it is
  // built, which would replace them.
  prefs();
  // Edited past set(), so no signal saves this; the call of saveAppPrefs() does.
  nestedPage_.bag()->setBag("Colours", bagOf({{"red", "1"}, {"blue", "2"}}));
  nestedPage_.bag()->setString("a", "x");
  prefs().saveAppPrefs();
  const QString ui = "JEditor.Preferences.Core/User Interface";
  // A bag lies flat under its prefix: Size holds the count, and AttrN and ValueN hold key and
  // text, with N from 0 to Size - 1.
  EXPECT_EQ(storedNumber(ui + ".Size"), 7);
  QStringList pairs;
  for (int i = 0; i < 7; ++i) pairs << storedText(ui + ".Attr" + QString::number(i)) + "=" + storedText(ui + ".Value" + QString::number(i));
  EXPECT_EQ(pairs.join(' '), "DebugBreak=no DevMode=no HistorySize=200 KidsOnTop=yes LogSize=200 MenuHistorySize=20 "
                             "ShowDebugMessages=no");
  const QString nested = "JEditor.Preferences.A/B";
  EXPECT_EQ(storedText(nested + ".Attr0"), "Colours");
  // The marker stands in place of a text, and the content lies under the prefix extended by the
  // key, here A/B.Colours.
  EXPECT_EQ(storedText(nested + ".Value0"), "__BAG__");
  EXPECT_EQ(storedNumber(nested + ".Colours.Size"), 2);
  EXPECT_EQ(storedText(nested + ".Colours.Attr0"), "blue");
  EXPECT_EQ(describe(JEditor::readBagFromStore(nested)), "Colours={blue=2 red=1} a=x");
}

TEST_F(PrefsTest, BagsReadBackFromTheStoreAtTheirSizeAndKind) {
  const QString prefix = "JEditor.Preferences.Shrink";
  JEditor::writeBagToStore(prefix, bagOf({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}));
  // The shorter bag sets Size to 3 but does not delete Attr3 and Attr4. Reading stops at Size, so
  // d and e do not come back.
  JEditor::writeBagToStore(prefix, bagOf({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  EXPECT_EQ(describe(JEditor::readBagFromStore(prefix)), "a=1 b=2 c=3");
  EXPECT_EQ(storedText(prefix + ".Attr4"), "e") << "the old keys stay";

  JEditor::writeBagToStore("Empty", PropertyBag::create());
  EXPECT_EQ(storedNumber("Empty.Size"), 0);
  // A Size of 0 gives an empty bag; without any Size the reference is null, which a page takes as
  // its defaults.
  const Ref<PropertyBag> empty = JEditor::readBagFromStore("Empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(describe(empty), "");
  EXPECT_FALSE(JEditor::readBagFromStore("Never.Saved"));

  // In the store a plain text "__BAG__" looks just like the marker, so reading goes on to
  // Marker.text, whose entries are put there by hand below.
  JEditor::writeBagToStore("Marker", bagOf({{"text", "__BAG__"}, {"z", "1"}}));
  JIF_PutConfigNumber("Marker.text.Size", 1);
  JIF_PutConfigString("Marker.text.Attr0", "k");
  JIF_PutConfigString("Marker.text.Value0", "v");
  EXPECT_EQ(describe(JEditor::readBagFromStore("Marker")), "text={k=v} z=1") << "the marker text comes back a bag";
  JIF_DeleteConfigValue("Marker.text.Size");
  EXPECT_EQ(describe(JEditor::readBagFromStore("Marker")), "z=1") << "a nested bag without Size is skipped";
}

TEST_F(PrefsTest, ApplicationPagesReadTheStoreAtStartAndAMissingSizeGivesTheDefaults) {
  // Has to be stored before prefs(), as building the manager is what reads it.
  JEditor::writeBagToStore("JEditor.Preferences.Tools/Camera_Light", bagOf({{"value", "stored"}}));
  prefs();
  EXPECT_EQ(describe(appPage_.bag()), "value=stored");
  EXPECT_EQ(nestedPage_.reads, 1);
  EXPECT_EQ(describe(nestedPage_.bag()), "") << "nothing stored: an empty reference, back to the defaults";
  QSignalSpy changed(&prefs(), &JEditor::PrefsManager::appPrefsChanged);
  // One call runs the whole chain: set() emits changed(), the manager passes it on as
  // appPrefsChanged() and writes the page to the store.
  appPage_.set("value", "live");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(storedText("JEditor.Preferences.Tools/Camera_Light.Value0"), "live") << "saved at once";
}

TEST_F(PrefsTest, ProjectPagesFollowTheProjectAndOrphansSurviveOneSave) {
  prefs(true);
  ProjectContent content;
  content.name = "Level";
  content.prefs.push_back({-1, "Proj/Page", bagOf({{"value", "from file"}})});
  // No registered page has this path, so its data is kept as an orphan and written back as it
  // came.
  content.prefs.push_back({-1, "Absent/Plugin", bagOf({{"kept", "as is"}})});
  ASSERT_GT(JEditor::writeProjectContent(path("p.jep"), content), 0);
  // A value from before the open, so that "from file" below shows it was replaced.
  projPage_.set("value", "before");

  prompter_.answerNames({path("p.jep")});
  ASSERT_TRUE(QMetaObject::invokeMethod(files_.get(), "onOpenActivated"));
  ASSERT_TRUE(files_->project());
  EXPECT_EQ(describe(projPage_.bag()), "value=from file");
  // The project holds nothing for Proj/Help, so its single read is the reset.
  EXPECT_EQ(otherProjPage_.reads, 1) << "back to the defaults at openStarted";
  // The two registered project pages come first, sorted by name although Proj/Page was registered
  // earlier, and the orphan follows: three in all.
  ASSERT_EQ(prefs().pageCount(), 3u);
  EXPECT_EQ(prefs().pageName(0), "Proj/Help");
  EXPECT_EQ(prefs().pageName(2), "Absent/Plugin");
  EXPECT_EQ(describe(prefs().pageData(2)), "kept=as is");
  // Filling the pages from the file is not an edit, so the project must not ask to be saved after
  // opening.
  EXPECT_FALSE(files_->project()->changed());
  projPage_.set("value", "edited");
  EXPECT_TRUE(files_->project()->changed()) << "a page's change marks the project changed";

  ASSERT_TRUE(files_->saveAll());
  ProjectContent back;
  QString error;
  ASSERT_TRUE(JEditor::readProjectContent(path("p.jep"), back, error));
  QStringList written;
  for (const auto& page : back.prefs) written << page.name + ":" + describe(page.data);
  EXPECT_EQ(written.join(" | "), "Proj/Help: | Proj/Page:value=edited | Absent/Plugin:kept=as is");

  // The signal alone plays the start of the next open; no such file has to exist. Of the three
  // pages the two registered ones remain.
  emit files_->openStarted(path("other.jep"));
  EXPECT_EQ(prefs().pageCount(), 2u) << "orphans go at the next open";
}

TEST_F(PrefsTest, TheDialogShowsItsTreeAndPagesAndSavesAtApplyOkAndCancel) {
  QSignalSpy changed(&prefs(), &JEditor::PrefsManager::appPrefsChanged);
  QStringList tree;
  QString help;
  runDialog([&](JEditor::PrefsDlgImpl& dialog) {
    tree = treeTexts(dialog.listCategories_);
    auto* edit = dialog.findChild<QLineEdit*>("Tools/Camera_Light");
    // The tree shows an underscore of the path as a space: Tools/Camera_Light is found as "Camera
    // Light" below Tools.
    dialog.listCategories_->setCurrentItem(dialog.listCategories_->findItems("Camera Light", Qt::MatchRecursive)[0]);
    EXPECT_EQ(dialog.stack()->currentWidget(), edit);
    EXPECT_EQ(dialog.lblCatDesc_->text(), "Tools/Camera_Light title");
    QSignalSpy helpShown(&dialog, &JEditor::PrefsDlgImpl::displayHelp);
    dialog.btnHelp_->click();
    // The top row is a branch without a page, so Help falls back to the dialog's own
    // prefsdlg.html.
    dialog.listCategories_->setCurrentItem(dialog.listCategories_->topLevelItem(0));
    dialog.btnHelp_->click();
    help = helpShown.at(0).at(0).toString() + " " + helpShown.at(1).at(0).toString();
    edit->setText("applied");
    dialog.btnApply_->click();
    EXPECT_EQ(changed.count(), 1) << "Apply saves at once";
    // Typed after Apply and then dropped by Cancel: the bag must still hold "applied".
    edit->setText("pending");
    dialog.btnCancel_->click();
    return dialog.result();
  });
  // Tools/Hidden is missing because it has no form. User Interface is a page and at the same time
  // the parent of Multi-Monitor.
  EXPECT_EQ(tree.join('\n'), "Not Project-specific\n  A\n    B\n  Core\n    User Interface\n      Multi-Monitor\n"
                             "  Tools\n    Camera Light");
  EXPECT_EQ(help, "page.html prefsdlg.html");
  EXPECT_EQ(describe(appPage_.bag()), "value=applied") << "Cancel keeps what Apply applied";
  // Question 0 is the dialog itself; the progress box that Apply opened comes after it.
  const auto& progress = prompter_.questions()[1];
  EXPECT_EQ(progress.caption + " / " + progress.text, "Progress / Applying preferences changes...");
  EXPECT_EQ(progress.values, QList<int>({0, 0, 1, 2, 3, 4, 5, 6, 7, 7}));

  changed.clear();
  runDialog([&](JEditor::PrefsDlgImpl& dialog) {
    // Two pages are edited so that a signal for either would show in the count, while both texts
    // have to reach the store.
    dialog.findChild<QLineEdit*>("Tools/Camera_Light")->setText("by OK");
    dialog.findChild<QLineEdit*>("A/B")->setText("also");
    dialog.btnOK_->click();
    return dialog.result();
  });
  EXPECT_EQ(changed.count(), 0) << "OK applies silently";
  EXPECT_EQ(storedText("JEditor.Preferences.Tools/Camera_Light.Value0"), "by OK") << "and saves once at the end";
  EXPECT_EQ(storedText("JEditor.Preferences.A/B.Value0"), "also");
}

TEST_F(PrefsTest, ProjectPagesShowWhileAProjectIsOpenAndSetPageFindsAPathInItsBranch) {
  prefs(true);
  // Opens the dialog at a page, notes its top-level rows and the description, and leaves. Rows
  // below a root start with spaces, so the pattern keeps the roots. The inner lambda may hold
  // locals by reference because showPrefs() returns after it has run.
  const auto roots = [&](bool projSpecific, const char* page) {
    QString shown;
    prompter_.answerForm([&](QDialog& form) {
      auto& dialog = dynamic_cast<JEditor::PrefsDlgImpl&>(form);
      shown = treeTexts(dialog.listCategories_).filter(QRegularExpression("^\\S")).join(',') + " / " +
              dialog.lblCatDesc_->text();
      return int(QDialog::Rejected);
    });
    prefs().showPrefs(projSpecific, page);
    return shown;
  };
  // Without a project the branch is missing, so the path is not found and the description stays
  // empty.
  EXPECT_EQ(roots(true, "Proj/Page"), "Not Project-specific / ");
  // The signal is enough to make the branch appear; no project file is read here.
  emit files_->openCompleted(path("p.jep"));
  EXPECT_EQ(roots(true, "Proj/Page"), "Not Project-specific,Project-specific / Proj/Page title");
  // The page exists, but the search stays in the branch that was asked for, so nothing is
  // selected.
  EXPECT_EQ(roots(false, "Proj/Page"), "Not Project-specific,Project-specific / ");
  EXPECT_EQ(roots(false, "A/B"), "Not Project-specific,Project-specific / A/B title");
  emit files_->closeStarted();
  EXPECT_EQ(roots(false, nullptr), "Not Project-specific / ");
}

TEST_F(PrefsTest, TheToolsMenuOpensTheDialogAndClosingTheMainWindowSaves) {
  prefs();
  // prefs() has to run first: the menu entry and the closing reach the preferences through
  // manager_, which holds null before that.
  JEditor::UIManagerImpl ui(&manager_);
  ui.makeMainWindow();
  QAction* entry = nullptr;
  for (QAction* action : ui.mainWindow()->widget()->findChildren<QAction*>()) {
    if (action->text() == "Preferences") entry = action;
  }
  ASSERT_TRUE(entry);
  entry->trigger();
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].caption + " / " + prompter_.questions()[0].text, "Preferences / PrefsDlg");
  // Deleted so that the Size found at the end can come from the save at closing alone. It is 0
  // because the bag of A/B is empty.
  JIF_DeleteConfigValue("JEditor.Preferences.A/B.Size");
  bool allowed = true;
  emit ui.mainWindow()->closeRequested(&allowed);
  EXPECT_EQ(storedNumber("JEditor.Preferences.A/B.Size"), 0);
}

TEST_F(PrefsTest, TheDialogRendersOffscreen) {
  // An optional path from the environment; when it is unset, no picture is written and the checks
  // run all the same.
  const QString shot = qEnvironmentVariable("PREFS_DIALOG_SCREENSHOT");
  runDialog([&](JEditor::PrefsDlgImpl& dialog) {
    dialog.listCategories_->setCurrentItem(
        dialog.listCategories_->findItems("User Interface", Qt::MatchRecursive | Qt::MatchExactly)[0]);
    dialog.resize(dialog.sizeHint());
    // grab() draws the dialog into a pixmap without a visible window, so the size has to be set
    // before it.
    const QImage image = dialog.grab().toImage();
    EXPECT_GT(image.width(), 375);
    // Every third pixel in both directions, about one in nine, is sampled. A blank form would give
    // just a few colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8) << "texts and frames are drawn";
    if (!shot.isEmpty()) {
      EXPECT_TRUE(image.save(shot));
    }
    return int(QDialog::Rejected);
  });
}

class SettingsFiles : public PrefsTest {
 protected:
  // Writes one log entry per block it is given: its own name, the key and the bag's texts. The log
  // is held by reference, so readers sharing it also record the order among them.
  struct Recorder : JEditor::SettingsReader {
    explicit Recorder(QStringList& log, const char* name) : log_(log), name_(name) {}
    void readSettings(const char* key, const Ref<PropertyBag>& bag) override {
      log_ << QString("%1 %2 %3").arg(name_, key, describe(bag));
    }
    QStringList& log_;
    QString name_;
  };

  // Reads a file and returns the log, or "closed" if it could not be opened. A second reader for
  // "b" is registered in any case, so asking for "b" gives that key two readers and shows which
  // one is called.
  QStringList readWith(const QString& file, std::initializer_list<const char*> keys) {
    QStringList log;
    Ref<SettingsFileImpl> settings(new SettingsFileImpl(false, file));
    if (!settings->isOpen()) return {"closed"};
    // The readers are registered by plain pointer and have to live until readAll() is done. Held
    // by unique_ptr, they keep their addresses while the vector grows.
    std::vector<std::unique_ptr<Recorder>> readers;
    for (const char* key : keys) {
      readers.push_back(std::make_unique<Recorder>(log, "first"));
      settings->registerReader(key, readers.back().get());
    }
    readers.push_back(std::make_unique<Recorder>(log, "second"));
    settings->registerReader("b", readers.back().get());
    settings->readAll();
    return log;
  }
};

TEST_F(SettingsFiles, BlocksReadBackInDocumentOrderToTheirLastReader) {
  {
    // The inner block releases the writer before the file is read back.
    Ref<SettingsFileImpl> settings(new SettingsFileImpl(true, path("s.jes")));
    ASSERT_TRUE(settings->isOpen());
    settings->write("a", bagOf({{"x", "1"}}));
    settings->write("b", bagOf({{"y", "2"}}));
    settings->write("a", bagOf({{"x", "3"}}));
    // A null bag leaves no block to read back, while the empty bag below is written as an element
    // without content.
    settings->write("b", Ref<PropertyBag>());
    settings->write("empty", PropertyBag::create());
  }
  // Both blocks of "a" arrive, one on each side of "b", so they are neither merged nor grouped by
  // key. For "b" the later registration wins, and "empty" has no reader and is passed over.
  EXPECT_EQ(readWith(path("s.jes"), {"a", "b"}).join(" | "), "first a x=1 | second b y=2 | first a x=3");
  EXPECT_TRUE(readFile(path("s.jes")).contains("<Data type=\"empty\"/>"));

  // Three things to handle: a Data without a type, an element of another name, and an empty Data
  // of type "a". The last one alone reaches the reader, with an empty bag, hence the closing space
  // in "first a ".
  writeFile(path("odd.jes"),
            "<JEditorSettings><Data><Property><Attribute type=\"String\">k</Attribute><Value>v</Value></Property>"
            "</Data><Other type=\"a\"/><Data type=\"a\"/></JEditorSettings>");
  EXPECT_EQ(readWith(path("odd.jes"), {"a"}).join(" | "), "first a ") << "a Data without type is skipped";
  // Well-formed XML with another root element does not count as an open settings file, and neither
  // does a missing file.
  writeFile(path("foreign.jes"), "<Settings/>");
  EXPECT_EQ(readWith(path("foreign.jes"), {"a"}), QStringList("closed"));
  EXPECT_EQ(readWith(path("absent.jes"), {"a"}), QStringList("closed"));
}

TEST_F(SettingsFiles, AnExportThatCannotBeWrittenIsToldAndLeavesThePreviousFile) {
  prefs(true);
  // The export takes what lies in the store, so the pages have to be saved before it.
  prefs().saveAppPrefs();
  writeFile(path("old.jes"), "previous");
  prompter_.answerNames({path("old.jes")});
  prompter_.answerButton(0);
  {
    // In force until the end of the inner block, so the second export below can write again.
    ProjectTest::FullDisk full;
    JEditor::AppPrefsExporter::instance().exportTo(manager_.plugins(), *files_);
  }
  EXPECT_EQ(readFile(path("old.jes")), "previous");
  const auto& told = prompter_.questions().back();
  EXPECT_EQ(told.caption + " / " + told.text,
            "Can't export preferences / The settings file '" + path("old.jes") + "' could not be written.");

  // Without its Size the page counts as not stored, although it is still registered.
  JIF_DeleteConfigValue("JEditor.Preferences.Tools/Hidden.Size");
  // The name has no suffix; the export adds .jes.
  prompter_.answerNames({path("new")});
  JEditor::AppPrefsExporter::instance().exportTo(manager_.plugins(), *files_);
  ASSERT_TRUE(QFileInfo::exists(path("new.jes")));
  const QString text = QString::fromUtf8(readFile(path("new.jes")));
  EXPECT_TRUE(text.contains("<Data type=\"vesk/manager/appprefs\">")) << text.toStdString();
  EXPECT_TRUE(text.contains("Core/User Interface"));
  EXPECT_FALSE(text.contains("Tools/Hidden")) << "a page with nothing stored is left out";
}

TEST_F(SettingsFiles, AnImportAppliesPagesByPathAndSavesThem) {
  prefs(true);
  // The layout an export uses: one outer bag with a nested bag for each page, keyed by the page's
  // path.
  Ref<PropertyBag> all = PropertyBag::create();
  all->setBag("Core/User Interface", bagOf({{"LogSize", "50"}}));
  all->setBag("Tools/Camera_Light", bagOf({{"value", "imported"}}));
  // No registered page has this path, so the import has to pass over it without an entry in the
  // store.
  all->setBag("Not/Loaded", bagOf({{"value", "x"}}));
  {
    // Released at the end of the inner block, before the import opens the same file.
    Ref<SettingsFileImpl> settings(new SettingsFileImpl(true, path("in.jes")));
    settings->write("vesk/manager/appprefs", all);
  }
  prompter_.answerNames({path("in.jes")});
  JEditor::AppPrefsImporter::instance().importFrom(manager_.plugins(), *files_, prefs_.get());
  EXPECT_EQ(UIPref::instance().logSize(), 50u);
  EXPECT_EQ(UIPref::instance().historySize(), 200u) << "keys absent keep their values";
  EXPECT_EQ(describe(appPage_.bag()), "value=imported");
  // The imported value is in the store as well as in the page, with no further save by the test.
  EXPECT_EQ(storedText("JEditor.Preferences.Tools/Camera_Light.Value0"), "imported");
  EXPECT_EQ(storedText("JEditor.Preferences.Not/Loaded.Size"), "<none>");
}

}  // namespace
