// The plug-in module as Maya loads it: its API version, the translator "jclient" that initializing registers
// (extension "j", a write that succeeds and creates nothing, files identified as not its own), and unloading,
// which deregisters it.
#include <gtest/gtest.h>

#include <memory>

#include "jkit_testing/program_location.h"
#include "maya_fixture.h"
#include "mayaapi/MPxFileTranslator.h"
#include "mayaapi/plugin_module.h"

namespace {

using MayaExportTesting::MayaTest;

class Plugin : public MayaTest {};

TEST_F(Plugin, RegistersTheTranslatorWhileInitialized) {
  std::string error;
  std::unique_ptr<MayaHost::PluginModule> module = MayaHost::PluginModule::load(MAYA65TOJ_PLUGIN, error);
  ASSERT_TRUE(module) << error;
  ASSERT_TRUE(module->apiVersion());
  EXPECT_STREQ(module->apiVersion(), "650");
  // Loading the module registers nothing by itself; the translator appears only with initialize.
  EXPECT_FALSE(MayaHost::findTranslator("jclient"));
  ASSERT_TRUE(module->initialize());
  EXPECT_FALSE(module->initialize()) << "once";
  const MayaHost::TranslatorRegistration* registration = MayaHost::findTranslator("jclient");
  ASSERT_TRUE(registration);
  EXPECT_EQ(registration->pixmap, "jclientTranslator.rgb");
  EXPECT_EQ(registration->optionsScript, "jclientTranslatorOpts");
  EXPECT_EQ(registration->defaultOptions, "");
  EXPECT_TRUE(registration->requiresFullMel);
  EXPECT_TRUE(registration->plugin == module->object());
  // The creator hands over a new object that the caller must delete, hence the unique_ptr.
  std::unique_ptr<MPxFileTranslator> translator(registration->creator());
  EXPECT_EQ(translator->defaultExtension(), "j");
  EXPECT_EQ(translator->filter(), "*.j");
  EXPECT_TRUE(translator->haveWriteMethod());
  EXPECT_FALSE(translator->haveReadMethod());
  EXPECT_FALSE(translator->haveNamespaceSupport());
  EXPECT_FALSE(translator->haveReferenceMethod());
  EXPECT_TRUE(translator->canBeOpened());
  MFileObject file;
  file.setRawFullName(path("written.j").c_str());
  EXPECT_EQ(translator->identifyFile(file, "", 0), MPxFileTranslator::kNotMyFileType);
  // Both calls report success, the reader too, although haveReadMethod says there is none. The
  // empty folder checked below shows that writing had no effect on the disk.
  EXPECT_TRUE(translator->writer(file, "", MPxFileTranslator::kExportAccessMode));
  EXPECT_TRUE(translator->reader(file, "", MPxFileTranslator::kImportAccessMode));
  EXPECT_EQ(filesLeft(), std::vector<std::string>{}) << "the write creates no file";
  // The translator's code lies in the module, its destructor included, so it has to go while the
  // module is still loaded.
  translator.reset();
  ASSERT_TRUE(module->uninitialize());
  EXPECT_FALSE(MayaHost::findTranslator("jclient"));
  EXPECT_FALSE(module->uninitialize()) << "once";
  // Initialized a second time, which also shows that a module can be started again after being
  // stopped, so that the reset below destroys a running module and its destructor has something to
  // deregister.
  ASSERT_TRUE(module->initialize());
  module.reset();
  EXPECT_FALSE(MayaHost::findTranslator("jclient")) << "unloading uninitializes";
}

TEST_F(Plugin, AModuleThatIsMissingOrNoPluginIsRefused) {
  std::string error;
  EXPECT_FALSE(MayaHost::PluginModule::load(path("missing.so"), error));
  EXPECT_NE(error, "");
  // This library exists and can be loaded, so the refusal comes from the missing entry point and
  // not, as above, from the missing file.
  EXPECT_FALSE(MayaHost::PluginModule::load(MAYAEXPORT_HOSTCOMMON, error));
  EXPECT_EQ(error, "the plug-in has no entry point 'initializePlugin'");
}

}  // namespace
