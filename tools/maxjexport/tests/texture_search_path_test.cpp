// The folders the export run gives the texture creator: the prefixes, the host's map directories, the
// suffixes, in this order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jserver/database.h"
#include "jserver/texture.h"
#include "maxsdk/scene.h"
#include "texture_search_path.h"

namespace {

// Stands in for a texture creator and records each folder it is given, in order of arrival. The
// other overrides do nothing or return default-constructed objects. The test sends prefixes, scene
// map directories and suffixes through addTextureSearchPath and compares the recorded list with
// the expected one.
class RecordingCreator : public JServerHelpers::TextureCreator {
 public:
  void addSearchDirectory(const char* directory) override { directories.push_back(directory); }
  void addListener(JServerHelpers::TextureCreatorListener*) override {}
  void setDatabase(const J::Database&) override {}
  J::Database database() const override { return J::Database(); }
  void resampleImagesToLevels() override {}
  J::Texture textureForMap(const char*, bool) override { return J::Texture(); }
  J::Texture databaseDefaultTexture() override { return J::Texture(); }

  std::vector<std::string> directories;
};

TEST(TextureSearchPath, PrefixesThenMapDirectoriesThenSuffixes) {
  MaxHost::Scene scene;
  scene.addMapDirectory("/scene/maps");
  scene.addMapDirectory("/shared/maps");
  Utils::Vector<Utils::String> prefixes, suffixes;
  prefixes.add("/first");
  prefixes.add("/second");
  suffixes.add("/last");
  const Utils::Ref<RecordingCreator> creator = new RecordingCreator;
  addTextureSearchPath(*creator, &scene, prefixes, suffixes);
  const std::vector<std::string> expected = {"/first", "/second", "/scene/maps", "/shared/maps", "/last"};
  // Comparing whole vectors checks order and count together, so a folder that is missing, repeated
  // or out of place fails the test.
  EXPECT_EQ(creator->directories, expected);
}

}  // namespace
