// The built-in preference pages: the setter rule, reading bags (empty, partial, out of range), the monitor's
// fallback when the event loop starts, the help base, the plug-in list's editing, and the forms as their
// pages make them.
#include <QtCore/QMetaObject>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "jemanager/base_j_pref.h"
#include "jemanager/help_pref.h"
#include "jemanager/mgr_utils.h"
#include "jemanager/monitor_pref.h"
#include "jemanager/plugin_pref.h"
#include "jemanager/uipref.h"
#include "jsys/config.h"
#include "project_fakes.h"

namespace {

using JEditor::PropertyBag;
using JEditor::ScriptedPrompter;
using JEditor::UIPref;
using Utils::Ref;

// Each test drives a page singleton through its setters, read() and the form from createPage(),
// then checks values, signals and stored strings. The fixture renews the application and the
// prompter but does not itself reset the pages, so a test sets, loads or clears the state it
// relies on.
class PrefPages : public ::testing::Test {
 protected:
  // findChild() searches the whole tree below the widget, and the object name must match exactly.
  // A function that returns a value cannot use ASSERT_TRUE, so a miss is recorded with its name
  // and null is returned.
  template <typename Widget>
  Widget* child(QWidget* widget, const char* name) {
    auto* found = widget->findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_TRUE(found) << name;
    return found;
  }

  // Declared before the prompter so that it is built first and destroyed last; Qt needs the
  // application before any widget is made.
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  ScriptedPrompter prompter_;
};

TEST_F(PrefPages, TheUserInterfacePageFollowsTheSetterRuleAndHoldsBagsToItsBounds) {
  UIPref& pref = UIPref::instance();
  QSignalSpy changed(&pref, &JEditor::PrefsPageBuilder::changed);
  QSignalSpy history(&pref, &UIPref::changedHistorySize);
  QSignalSpy log(&pref, &UIPref::changedLogSize);
  pref.setHistorySize(200);
  EXPECT_EQ(history.count() + changed.count(), 0) << "the same value emits nothing";
  // Three real changes: 300 differs from 200, and the two flags leave their defaults of off and
  // on. Each gives one changed(), but just the first also gives changedHistorySize(), hence the
  // counts 1 and 3.
  pref.setHistorySize(300);
  pref.setDebugBreak(true);
  pref.setKidsOnTop(false);
  EXPECT_EQ(history.count(), 1);
  EXPECT_EQ(changed.count(), 3);

  changed.clear();
  history.clear();
  // HistorySize is absent from this bag, so the 300 set above has to survive, and the key the page
  // does not know has to be passed over.
  Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("LogSize", "50");
  bag->setString("Unknown", "1");
  pref.read(bag);
  EXPECT_EQ(pref.logSize(), 50u);
  EXPECT_EQ(pref.historySize(), 300u) << "keys absent keep their values";
  EXPECT_EQ(log.count(), 1) << "signals while loading";
  EXPECT_EQ(changed.count(), 0) << "but no change of the page";

  // Texts beyond both ends of each range. 4294967295 is the largest 32-bit unsigned number; taken
  // as a negative one it would end at 1 instead of 9999.
  const struct {
    const char* key;
    const char* text;
    unsigned int UIPref::*unused;
  } bounds[] = {{"LogSize", "0", nullptr}, {"LogSize", "4294967295", nullptr}, {"HistorySize", "99999999", nullptr},
                {"HistorySize", "1", nullptr}, {"MenuHistorySize", "0", nullptr}, {"MenuHistorySize", "500", nullptr}};
  QStringList read;
  for (const auto& bound : bounds) {
    Ref<PropertyBag> limits = PropertyBag::create();
    limits->setString(bound.key, bound.text);
    pref.read(limits);
    read << QString("%1=%2").arg(bound.key).arg(QString(bound.key) == "LogSize"        ? pref.logSize()
                                                 : QString(bound.key) == "HistorySize" ? pref.historySize()
                                                                                       : pref.menuHistorySize());
  }
  // Values are clamped, not refused: 0 becomes 1, 500 becomes 99, and a history of 1 becomes 2
  // because that range starts at 2.
  EXPECT_EQ(read.join(' '), "LogSize=1 LogSize=9999 HistorySize=9999 HistorySize=2 MenuHistorySize=1 "
                            "MenuHistorySize=99");

  // A null reference differs from a bag with missing keys: it puts the settings back to their
  // defaults. The debugBreak and kidsOnTop set above read 0 and 1 again.
  pref.read(Ref<PropertyBag>());
  EXPECT_EQ(QString("%1 %2 %3 %4 %5 %6 %7")
                .arg(pref.historySize())
                .arg(pref.menuHistorySize())
                .arg(pref.logSize())
                .arg(pref.kidsOnTop())
                .arg(pref.debugBreak())
                .arg(pref.showDebugMessages())
                .arg(pref.devMode()),
            "200 20 200 1 0 0 0");
  // The spy was last cleared before the first read(), so this covers the clamped readings and the
  // reset too.
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(PrefPages, TheUserInterfaceFormShowsAndAppliesItsValues) {
  // Set before createPage(), so the 77 found in the spin box below cannot be the default of 200.
  UIPref::instance().setLogSize(77);
  const Ref<JEditor::PrefsPage> page = UIPref::instance().createPage();
  QWidget* form = page->widget();
  EXPECT_EQ(form->windowTitle(), "UIPrefWidget");
  EXPECT_EQ(page->title() + " " + page->helpFile(), "User Interface uipref.html");
  QStringList labels;
  for (const char* name : {"TextLabel1_2", "TextLabel1_4", "TextLabel1_4_2", "TextLabel1_4_2_2", "lblDevMode_",
                           "lblShowDebugMessages_", "lblDebugBreak_"}) {
    labels << child<QLabel>(form, name)->text();
  }
  EXPECT_EQ(labels.join('|'), "Child windows stay on top:|History size:|Popup Menu History size:|Log size (lines):|"
                              "Enable Test Features:|Show Debug Messages:|Enter Debugger on Error:");
  auto* history = child<QSpinBox>(form, "spinHistorySize_");
  auto* menu = child<QSpinBox>(form, "spinMenuHistorySize_");
  auto* log = child<QSpinBox>(form, "spinLogSize_");
  // The same limits that read() clamps to, so typed values and values from a bag end within equal
  // bounds.
  EXPECT_EQ(QString("%1-%2 %3-%4 %5-%6").arg(history->minimum()).arg(history->maximum()).arg(menu->minimum())
                .arg(menu->maximum()).arg(log->minimum()).arg(log->maximum()),
            "2-9999 1-99 1-9999");
  EXPECT_EQ(log->value(), 77);
  // isHidden() and not isVisible(): the form is never shown, so isVisible() would be false for
  // each child and prove nothing.
  EXPECT_TRUE(child<QCheckBox>(form, "chkDebugBreak_")->isHidden());
  EXPECT_TRUE(child<QLabel>(form, "lblShowDebugMessages_")->isHidden());
  child<QCheckBox>(form, "chkDevMode_")->setChecked(true);
  menu->setValue(5);
  page->apply();
  EXPECT_TRUE(UIPref::instance().devMode());
  EXPECT_EQ(UIPref::instance().menuHistorySize(), 5u);
}

TEST_F(PrefPages, TheMonitorFallsBackToThePrimaryScreenWhenTheEventLoopStarts) {
  JEditor::MonitorPref& pref = JEditor::MonitorPref::instance();
  QSignalSpy changed(&pref, &JEditor::PrefsPageBuilder::changed);
  Ref<PropertyBag> bag = PropertyBag::create();
  // Displays count from 0 and the combo below lists one, so 3 names none. read() still takes it as
  // it is; the check waits until the event loop starts.
  bag->setUInt("DialogDisplay", 3);
  bag->setBool("Undocked", true);
  pref.read(bag);
  EXPECT_EQ(pref.dialogDisplay(), 3u);
  EXPECT_EQ(changed.count(), 0);
  // Called by name, as no event loop runs here. On the same thread the slot has finished when
  // invokeMethod() returns; false would mean that no such slot was found.
  ASSERT_TRUE(QMetaObject::invokeMethod(&pref, "onStartedEventLoop"));
  EXPECT_EQ(pref.dialogDisplay(), 0u) << "a display that is not there becomes the primary one";
  EXPECT_EQ(changed.count(), 1);
  pref.read(Ref<PropertyBag>());
  EXPECT_FALSE(pref.undocked());

  const Ref<JEditor::PrefsPage> page = pref.createPage();
  auto* combo = child<QComboBox>(page->widget(), "comboDisplay_");
  // The stored index starts at 0, but the text shown counts from 1.
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0), "1 (primary)");
  EXPECT_EQ(child<QLabel>(page->widget(), "lbl_")->text(), "Create dialogs on display:");
  child<QCheckBox>(page->widget(), "chkUndocked_")->setChecked(true);
  page->apply();
  EXPECT_TRUE(pref.undocked());
}

TEST_F(PrefPages, TheHelpBaseEndsInASeparatorAndFallsBackToTheWebAddress) {
  JEditor::HelpPref& pref = JEditor::HelpPref::instance();
  // With both stored paths empty, load() leaves this address as the base, and helpBase() adds the
  // missing slash.
  JEditor::HelpPref::setBuiltInWebHelpPath("http://localhost/help");
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.WebHelpPath", ""), 0);
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.HelpPath", ""), 0);
  pref.load();
  EXPECT_EQ(pref.helpBase(), "http://localhost/help/");
  EXPECT_TRUE(pref.usingWebHelp());
  // A closing backslash counts as a separator just as a slash does; of the three, /usr/share/help
  // alone gets one added.
  const struct {
    const char* path;
    const char* base;
  } cases[] = {{"C:\\help\\", "C:\\help\\"}, {"/usr/share/help", "/usr/share/help/"}, {"/docs/", "/docs/"}};
  for (const auto& each : cases) {
    pref.setHelpPath(each.path);
    EXPECT_EQ(pref.helpBase(), each.base);
    EXPECT_FALSE(pref.usingWebHelp());
  }
  // Nothing was applied yet: setHelpPath() writes to the store itself, and the last case is what
  // remains.
  EXPECT_EQ(JEditor::MgrUtils::readConfigString("JEditor.Manager.HelpPath"), "/docs/");

  const Ref<JEditor::PrefsPage> page = pref.createPage();
  QWidget* form = page->widget();
  EXPECT_TRUE(child<QLineEdit>(form, "edtHelpCommand_")->isHidden());
  EXPECT_FALSE(child<QLineEdit>(form, "edtHelpCommand_")->isEnabled());
  EXPECT_TRUE(child<QLabel>(form, "lblHelpCommandExplain_")->text().startsWith("The Help Command should be set"));
  // One answer for two clicks: the first takes it, the second finds none left and counts as a
  // cancelled dialog.
  prompter_.answerNames({"/chosen/help"});
  child<QPushButton>(form, "btnHelpPath_")->click();
  EXPECT_EQ(prompter_.questions().back().caption, "Help Path");
  child<QPushButton>(form, "btnHelpPath_")->click();
  EXPECT_EQ(child<QLineEdit>(form, "edtHelpPath_")->text(), "/chosen/help") << "cancelling changes nothing";
  child<QLineEdit>(form, "edtWebHelpPath_")->setText("http://localhost/other");
  page->apply();
  // The help path wins over the web path when both are set. The web path is stored as typed,
  // without a separator.
  EXPECT_EQ(pref.helpBase(), "/chosen/help/");
  EXPECT_EQ(JEditor::MgrUtils::readConfigString("JEditor.Manager.WebHelpPath"), "http://localhost/other");
}

TEST_F(PrefPages, ThePluginListEditsItsEntriesAndAChangeAsksForARestart) {
  // The doubled semicolon makes an empty entry, which the list drops.
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", "/a;;/b;/c"), 0);
  JEditor::PluginPref::instance().load();
  const Ref<JEditor::PrefsPage> page = JEditor::PluginPref::instance().createPage();
  QWidget* form = page->widget();
  EXPECT_EQ(child<QGroupBox>(form, "gbPlugins_")->title(), "Plugins Paths");
  auto* list = child<QListWidget>(form, "listPaths_");
  // One digit per button, in the order Edit, Add, Remove, Move Up, Move Down: 01000 means that
  // just Add can be clicked.
  const auto states = [&] {
    QString text;
    for (const char* name : {"btnEdit_", "btnAdd_", "btnRemove_", "btnMoveUp_", "btnMoveDown_"}) {
      text += child<QPushButton>(form, name)->isEnabled() ? "1" : "0";
    }
    return text;
  };
  // The current row follows the @, with -1 for no selection.
  const auto entries = [&] {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts.join(';') + " @" + QString::number(list->currentRow());
  };
  EXPECT_EQ(entries(), "/a;/b;/c @-1");
  EXPECT_EQ(states(), "01000");
  list->setCurrentRow(0);
  EXPECT_EQ(states(), "11101");
  // The selection travels with the entry: /a goes from row 0 to row 1, and in the middle all five
  // buttons are on.
  child<QPushButton>(form, "btnMoveDown_")->click();
  EXPECT_EQ(entries() + " " + states(), "/b;/a;/c @1 11111");
  prompter_.answerNames({"/d"});
  // A new path goes to the end and becomes current, so Move Down turns off.
  child<QPushButton>(form, "btnAdd_")->click();
  EXPECT_EQ(entries() + " " + states(), "/b;/a;/c;/d @3 11110");
  prompter_.answerNames({"/e"});
  child<QPushButton>(form, "btnEdit_")->click();
  EXPECT_EQ(entries(), "/b;/a;/c;/e @3");
  // Moving up gives /b;/a;/e;/c with /e at row 2. Removing it there lets /c take its place as the
  // current row 2.
  child<QPushButton>(form, "btnMoveUp_")->click();
  child<QPushButton>(form, "btnRemove_")->click();
  EXPECT_EQ(entries(), "/b;/a;/c @2");

  // Add and Edit asked for their paths through the same prompter, so the restart questions are
  // counted from here.
  const size_t asked = prompter_.questions().size();
  // The same three paths in another order already count as a change.
  page->apply();
  EXPECT_EQ(JEditor::PluginPref::instance().pluginPath(), "/b;/a;/c");
  ASSERT_EQ(prompter_.questions().size(), asked + 1);
  EXPECT_EQ(prompter_.questions().back().caption + " / " + prompter_.questions().back().text,
            "Restart JEditor / Restart JEditor to use the new Plugin Path");
  page->apply();
  EXPECT_EQ(prompter_.questions().size(), asked + 1) << "an unchanged list asks nothing";
  // A row is selected before each click because Remove is off without one; click() does nothing on
  // a disabled button, and the loop would not end.
  while (list->count()) {
    list->setCurrentRow(0);
    child<QPushButton>(form, "btnRemove_")->click();
  }
  page->apply();
  EXPECT_EQ(JEditor::MgrUtils::readConfigString("JEditor.Manager.PluginsPath"), "");
  EXPECT_EQ(prompter_.questions().size(), asked + 2);
}

TEST_F(PrefPages, TheBaseFileGetsItsSuffixUnlessItHasOne) {
  const Ref<JEditor::PrefsPage> page = JEditor::BaseJPref::instance().createPage();
  QWidget* form = page->widget();
  EXPECT_EQ(child<QLabel>(form, "TextLabel2")->text(), "Base J Filename Path:");
  auto* edit = child<QLineEdit>(form, "edtBaseJPath_");
  // The suffix test ignores case, so LEVEL.J stays as it is. In x.jx the last part is jx and not
  // j, so .j is added.
  const struct {
    const char* chosen;
    const char* shown;
  } cases[] = {{"/data/LEVEL.J", "/data/LEVEL.J"}, {"/data/class", "/data/class.j"}, {"/data/x.jx", "/data/x.jx.j"}};
  for (const auto& each : cases) {
    prompter_.answerNames({each.chosen});
    child<QPushButton>(form, "btnBaseJPath_")->click();
    EXPECT_EQ(edit->text(), each.shown);
  }
  EXPECT_EQ(prompter_.questions().back().text, "J Files (*.j)");
  // Three files were chosen, but the edit holds just the last one, and that is what gets stored.
  page->apply();
  EXPECT_EQ(JEditor::BaseJPref::instance().baseJPath(), "/data/x.jx.j");
  EXPECT_EQ(JEditor::MgrUtils::readConfigString("JTools.BaseJFilename"), "/data/x.jx.j");
}

}  // namespace
