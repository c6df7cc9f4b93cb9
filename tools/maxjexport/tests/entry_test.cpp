// What the host sees of the plug-in: the exported functions, the library entry, the string table, the class
// description and the export object's answers.
#include <gtest/gtest.h>

#include <memory>

#include "export_fixture.h"
#include "maxsdk/host_state.h"
#include "maxsdk/resources.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using ExportTesting::ExportTest;

using EntryTest = ExportTest;

TEST_F(EntryTest, LibraryFunctionsAndStringTable) {
  EXPECT_EQ(plugin().numberClasses(), 1);
  // With one class, index 0 is the only one that answers: both the index just past it and a
  // negative one give null.
  EXPECT_EQ(plugin().classDesc(1), nullptr);
  EXPECT_EQ(plugin().classDesc(-1), nullptr);
  EXPECT_STREQ(plugin().description(), "J MAX file exporter");
  EXPECT_EQ(plugin().version(), 0x1B580D00ul);
  char text[256];
  // The return value counts the characters copied without the closing zero, so the ten letters of
  // "Parameters" give 10.
  EXPECT_EQ(LoadStringA(plugin().instance(), 4, text, sizeof text), 10);
  EXPECT_STREQ(text, "Parameters");
  EXPECT_EQ(LoadStringA(plugin().instance(), 5, text, sizeof text), 0);
  // A buffer of 6 takes five characters and the closing zero, so the call answers 5 and the text
  // ends after "J MAX".
  EXPECT_EQ(LoadStringA(plugin().instance(), 1, text, 6), 5) << "cut to the buffer";
  EXPECT_STREQ(text, "J MAX");
  EXPECT_STREQ(moduleResources(plugin().instance())->language, "en-GB");
}

TEST_F(EntryTest, TheEntryInitialisesTheControlsOnItsFirstCallOnly) {
  // The fixture has loaded the plug-in before the test body runs, so the counts already stand at
  // one. The library stays loaded for the whole test program, and other tests do not raise them.
  EXPECT_EQ(MaxHost::hostCalls().customControls, 1);
  EXPECT_EQ(MaxHost::hostCalls().commonControls, 1);
  auto entry = reinterpret_cast<BOOL (*)(HINSTANCE, DWORD, void*)>(plugin().symbol("DllMain"));
  ASSERT_TRUE(entry);
  // A direct call with another reason stands for a later entry. It must still answer true and
  // leave both counts alone.
  EXPECT_TRUE(entry(plugin().instance(), DLL_THREAD_ATTACH, nullptr));
  EXPECT_EQ(MaxHost::hostCalls().customControls, 1);
  EXPECT_EQ(MaxHost::hostCalls().commonControls, 1);
}

TEST_F(EntryTest, ClassDescriptionAndExportObjectAnswers) {
  ClassDesc& desc = classDesc();
  EXPECT_EQ(desc.IsPublic(), 1);
  EXPECT_STREQ(desc.ClassName(), "JExport");
  EXPECT_STREQ(desc.Category(), "Vesk Export");
  EXPECT_EQ(desc.SuperClassID(), 0xA20u);
  EXPECT_EQ(desc.ClassID(), Class_ID(0xA3AB1517, 0xBE98C180));
  EXPECT_EQ(desc.BeginCreate(nullptr), 0);
  EXPECT_EQ(desc.EndCreate(nullptr), 0);
  EXPECT_TRUE(desc.OkToCreate(nullptr));
  EXPECT_FALSE(desc.HasClassParams());
  // Each object belongs to its pointer here. The argument of Create makes no difference to the
  // checks: both values give a new object.
  std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(desc.Create(TRUE)));
  std::unique_ptr<SceneExport> another(static_cast<SceneExport*>(desc.Create(FALSE)));
  EXPECT_NE(exporter.get(), another.get());
  EXPECT_EQ(exporter->ExtCount(), 1);
  EXPECT_STREQ(exporter->Ext(0), "j");
  // The index is past ExtCount, yet the same extension comes back.
  EXPECT_STREQ(exporter->Ext(5), "j");
  EXPECT_STREQ(exporter->LongDesc(), "J server database file");
  EXPECT_STREQ(exporter->ShortDesc(), "J file");
  EXPECT_STREQ(exporter->OtherMessage1(), "");
  EXPECT_STREQ(exporter->OtherMessage2(), "");
  EXPECT_EQ(exporter->Version(), 100u);
  EXPECT_FALSE(exporter->SupportsOptions(0, SCENE_EXPORT_SELECTED));
}

}  // namespace
