// The import and export preference pages as the plug-in registers them: bags read with some settings, none
// or no bag at all; the pages' boxes applied; the bags written; and the settings kept across a restart of
// the preferences from the configuration store.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <map>
#include <memory>

#include "exporter_pref.h"
#include "exporter_pref_page.h"
#include "jdata_test_support.h"
#include "jml_io_support.h"
#include "jxml_import_pref.h"
#include "jxml_import_pref_page.h"
#include "prefs_pages.h"

namespace {

// The same paths serve to find the registered pages and, in the last test, to fetch what was
// stored for them.
const char kExporterPage[] = "Core/Import & Export/Exporter Integration";
const char kImportPage[] = "Core/Import & Export/JML Import";

using Entries = std::map<QString, QString>;

// Every value goes in as text, and an empty map gives an empty bag, never a null one. The pages
// treat the two differently, so the tests need both.
Utils::Ref<JEditor::PropertyBag> bagOf(const Entries& entries) {
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  for (const auto& [key, value] : entries) bag->setString(key.toUtf8().constData(), value.toUtf8().constData());
  return bag;
}

// Walks the whole bag instead of asking for known keys, so a comparison with the result also fails
// on a key too many. The map sorts the keys, which makes the order in the bag irrelevant.
Entries entriesOf(const Utils::Ref<JEditor::PropertyBag>& bag) {
  Entries entries;
  for (const Utils::Ref<JEditor::PropertyBagIterator> at = bag->iterator(); at->valid(); at->next()) {
    entries[at->key()] = at->stringValue();
  }
  return entries;
}

class ImportExportPrefs : public JDataTest::Editor {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; without this wrapper the
    // lookups below would still run.
    ASSERT_NO_FATAL_FAILURE(JDataTest::Editor::SetUp());
    exporter_ = JDataTest::appPrefsPage<JEditor::ExporterPref>(kExporterPage);
    importer_ = JDataTest::appPrefsPage<JEditor::JXmlImportPref>(kImportPage);
    ASSERT_TRUE(exporter_ && importer_) << "the plug-in registers both pages";
  }

  // The page's widget, which no dialog takes over here.
  template <class Widget>
  static std::unique_ptr<Widget> widgetOf(const Utils::Ref<JEditor::PrefsPage>& page) {
    // A widget of another type gives an empty pointer, which the callers assert on before they use
    // it.
    return std::unique_ptr<Widget>(dynamic_cast<Widget*>(page->widget()));
  }
  // Null when no box has that name, so the tests assert on it before the first dereference.
  static QCheckBox* box(QWidget& widget, const char* name) {
    return widget.findChild<QCheckBox*>(QString::fromUtf8(name));
  }

  // Tries the label names of both pages and keeps the texts of those found, in the order of the
  // list. The exporter page yields three texts and the import page one.
  static QStringList labelTexts(QWidget& widget) {
    QStringList texts;
    for (const char* name : {"TextLabel2_2", "TextLabel1_2", "TextLabel3"}) {
      if (auto* label = widget.findChild<QLabel*>(QString::fromUtf8(name))) texts.append(label->text());
    }
    return texts;
  }

  JEditor::ExporterPref* exporter_ = nullptr;
  JEditor::JXmlImportPref* importer_ = nullptr;
};

TEST_F(ImportExportPrefs, BagsAreReadWithoutAChangeAndMissingSettingsKeepTheirValues) {
  QSignalSpy exporterChanges(exporter_, &JEditor::PrefsPageBuilder::changed);
  QSignalSpy importerChanges(importer_, &JEditor::PrefsPageBuilder::changed);
  struct Case {
    bool noBag;
    Entries entries;
    bool reparent, remove, overwrite;
    const char* what;
  };
  // The cases build on each other. The first turns all three settings on, the second turns only
  // AllowDelete off, and the third changes nothing, so its expected values repeat those of the
  // second. Only the last, with no bag, returns them all to false.
  const std::vector<Case> cases = {
      {false, {{"AllowReparent", "yes"}, {"AllowDelete", "yes"}, {"AllowOverwrite", "yes"}}, true, true, true,
       "every setting"},
      {false, {{"AllowDelete", "no"}}, true, false, true, "AllowDelete only"},
      {false, {{"Other", "no"}}, true, false, true, "other keys are ignored"},
      {true, {}, false, false, false, "no bag: the defaults"},
  };
  for (const Case& test : cases) {
    const Utils::Ref<JEditor::PropertyBag> bag = test.noBag ? Utils::Ref<JEditor::PropertyBag>() : bagOf(test.entries);
    // Both pages read the same bag, so each also meets the other's keys and has to pass over them.
    exporter_->read(bag);
    importer_->read(bag);
    EXPECT_EQ(exporter_->allowReparent(), test.reparent) << test.what;
    EXPECT_EQ(exporter_->allowDelete(), test.remove) << test.what;
    EXPECT_EQ(importer_->allowOverwrite(), test.overwrite) << test.what;
  }
  EXPECT_EQ(exporterChanges.count(), 0);
  EXPECT_EQ(importerChanges.count(), 0);
  // AllowDelete is already false after the null bag, so the first call changes nothing and the
  // second is the first real change.
  exporter_->setAllowDelete(false);
  EXPECT_EQ(exporterChanges.count(), 0) << "an equal value";
  exporter_->setAllowDelete(true);
  EXPECT_EQ(exporterChanges.count(), 1) << "a new one";
}

TEST_F(ImportExportPrefs, ApplyingThePagesSignalsOnlyForAToggledBox) {
  // Read before the page is created, because the boxes take their state from the settings at that
  // time.
  exporter_->read(bagOf({{"AllowReparent", "yes"}}));
  const Utils::Ref<JEditor::PrefsPage> page = exporter_->createPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "Exporter Integration");
  EXPECT_EQ(page->helpFile(), "J_Data/exporterpref.html");
  const auto widget = widgetOf<JEditor::ExporterPrefWidgetImpl>(page);
  ASSERT_TRUE(widget);
  ASSERT_TRUE(box(*widget, "chkAllowReparent_") && box(*widget, "chkAllowDelete_"));
  EXPECT_TRUE(box(*widget, "chkAllowReparent_")->isChecked()) << "filled from the preferences";
  EXPECT_FALSE(box(*widget, "chkAllowDelete_")->isChecked());
  EXPECT_EQ(labelTexts(*widget), (QStringList{"For objects created by the MAX or Maya exporters:",
                                              "Allow reparenting: ", "Allow deleting:"}));
  // apply() hands over every box, changed or not. What keeps the count at 0 is that a setter given
  // an equal value sends nothing, so after one toggle the count is 1 and not 2.
  QSignalSpy changes(exporter_, &JEditor::PrefsPageBuilder::changed);
  page->apply();
  EXPECT_EQ(changes.count(), 0) << "the boxes equal the settings";
  box(*widget, "chkAllowDelete_")->setChecked(true);
  page->apply();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(exporter_->allowReparent());
  EXPECT_TRUE(exporter_->allowDelete());

  const Utils::Ref<JEditor::PrefsPage> importPage = importer_->createPage();
  ASSERT_TRUE(importPage);
  EXPECT_EQ(importPage->title(), "JML Import");
  EXPECT_EQ(importPage->helpFile(), "J_Data/jxmlimportpref.html");
  const auto importWidget = widgetOf<JEditor::JXmlImportPrefWidgetImpl>(importPage);
  ASSERT_TRUE(importWidget && box(*importWidget, "chkAllowOverwrite_"));
  EXPECT_FALSE(box(*importWidget, "chkAllowOverwrite_")->isChecked());
  EXPECT_EQ(labelTexts(*importWidget), (QStringList{"Allow overwriting objects in another database: "}));
  QSignalSpy importChanges(importer_, &JEditor::PrefsPageBuilder::changed);
  importPage->apply();
  EXPECT_EQ(importChanges.count(), 0);
  box(*importWidget, "chkAllowOverwrite_")->setChecked(true);
  importPage->apply();
  EXPECT_EQ(importChanges.count(), 1);
  EXPECT_TRUE(importer_->allowOverwrite());
}

// What the pages write holds exactly their settings, each "yes" or "no"; what the editor stored of them reads
// back into the settings after a reset, as at the next start.
TEST_F(ImportExportPrefs, TheWrittenBagsHoldExactlyTheSettingsAndSurviveARestart) {
  // These go through the setters and not through read(), since only a setter's change signal leads
  // to the values being stored.
  exporter_->setAllowDelete(true);
  importer_->setAllowOverwrite(true);
  EXPECT_EQ(entriesOf(exporter_->write()), (Entries{{"AllowReparent", "no"}, {"AllowDelete", "yes"}}));
  EXPECT_EQ(entriesOf(importer_->write()), (Entries{{"AllowOverwrite", "yes"}}));

  // Taken before the resets, so that they hold what the two edits stored.
  const Utils::Ref<JEditor::PropertyBag> storedExporter = JDataTest::storedAppPrefs(kExporterPage);
  const Utils::Ref<JEditor::PropertyBag> storedImporter = JDataTest::storedAppPrefs(kImportPage);
  ASSERT_TRUE(storedExporter && storedImporter) << "a change is stored at once";
  exporter_->reset();
  importer_->reset();
  // Without this check the expectations below could pass on values that the reset had failed to
  // clear, even if read() did nothing.
  ASSERT_FALSE(exporter_->allowDelete() || importer_->allowOverwrite());
  exporter_->read(storedExporter);
  importer_->read(storedImporter);
  EXPECT_TRUE(exporter_->allowDelete());
  EXPECT_FALSE(exporter_->allowReparent());
  EXPECT_TRUE(importer_->allowOverwrite());
}

}  // namespace
