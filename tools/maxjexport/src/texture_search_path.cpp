/*
 * Hands the texture creator its search folders in three passes; as earlier folders win, the order
 * of the loops is the order of precedence.
 */
#include "texture_search_path.h"

#include "host_release.h"
#include "maxsdk/interface.h"

void addTextureSearchPath(JServerHelpers::TextureCreator& creator, Interface* host,
                          const Utils::Vector<Utils::String>& prefixes, const Utils::Vector<Utils::String>& suffixes) {
  for (uint32_t i = 0; i < prefixes.count(); ++i) creator.addSearchDirectory(prefixes[i]);
#if JEXPORT_MAP_DIRECTORY_KIND()
  // The two branches differ only in the extra argument of the host calls, so a change to one
  // belongs in the other too.
  const int mapDirectories = host->GetMapDirCount(0);
  for (int i = 0; i < mapDirectories; ++i) {
    if (const char* directory = host->GetMapDir(i, 0)) creator.addSearchDirectory(directory);
  }
#else
  const int mapDirectories = host->GetMapDirCount();
  for (int i = 0; i < mapDirectories; ++i) {
    if (const char* directory = host->GetMapDir(i)) creator.addSearchDirectory(directory);
  }
#endif
  for (uint32_t i = 0; i < suffixes.count(); ++i) creator.addSearchDirectory(suffixes[i]);
}
