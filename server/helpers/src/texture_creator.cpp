/*
 * Turns a map file name into a texture, going from what is already in memory to what must be read
 * from disk. The name is split into folder, base name and mip suffix; a texture of the upper-case
 * base name is used if there is one, then image clips of that name, then image files imported as
 * clips, and last a default. A file counts only if its image is, or can be resampled to, a square
 * level, and its clip takes the final name only after that test. Clips, bitmaps and textures share
 * names, so each step finds by name what an earlier one made.
 */
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "jimage/destination.h"
#include "jimage/pixmap.h"
#include "jimage/source.h"
#include "jnet/stream.h"
#include "jserverhelpers/import.h"
#include "jsys/directory.h"
#include "jutils/log.h"
#include "texture_creator_impl.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/texture";
const char kImageType[] = "image";
// Each entry includes its dot, so it is appended to a stem as it stands. The order is also the
// order in which importImageFile tries the files.
const char* const kImageExtensions[] = {".jpg", ".jpeg", ".tga", ".png", ".bmp"};
// Levels run from 0 to 11, with sides from 1 to 2048.
constexpr unsigned int kMipLevels = 12;
// The chain's levels below this one are loaded from it when the texture is drawn.
constexpr unsigned int kLowestLoadLevel = 6;

int textureLogCategory() {
  static const int category = Utils::Log::theLog()->getCategory("textureCreator");
  return category;
}

// Registers the category while the library loads.
[[maybe_unused]] const int registered = textureLogCategory();

// A macro, so that __LINE__ gives the line of the message and not that of a shared function.
#define JSH_TEXTURE_LOG(messageClass, level, ...)                                                             \
  Utils::Log::theLog()->print(Utils::MessageClass::messageClass, textureLogCategory(), level, kSourceFile, \
                              __LINE__, __VA_ARGS__)

std::string upperCase(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "_" and 2 to the power of the level: "_1", "_2", "_4" ... "_2048".
std::string mipSuffix(unsigned int level) { return "_" + std::to_string(1u << level); }

bool endsWith(const std::string& text, const std::string& ending) {
  // The size is tested first; without it the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool endsWithIgnoringCase(const std::string& text, const char* ending) {
  return endsWith(upperCase(text), upperCase(ending));
}

// Added to a clip's name while its file is judged, and while its resampled image is.
const char kIncomingSuffix[] = " (incoming)";
const char kResampledSuffix[] = " (resampled)";

// Why the image clip can be no texture level (empty when it can be one), and its level: a level is a square
// image whose side is 2 to the power of the level, the level below 12.
std::string mipRefusal(const J::Clip& clip, unsigned int& level) {
  Net::ReadStream* data = clip.data();
  const Utils::Ref<Image::Source> source(data ? Image::Source::create(data) : nullptr);
  // The reference that data() gave is returned here, before the checks, so that none of the
  // returns below has to do it. From here on the source has to keep the stream alive itself.
  if (data) data->release();
  if (!source || !source->valid()) return "(no image that can be read)";
  const unsigned int width = source->width();
  const unsigned int height = source->height();
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // Clearing the lowest set bit leaves 0 only for a power of two: 256 & 255 is 0, but 384 & 383 is
  // 256. Zero would pass that test, so it is ruled out separately.
  if (width == 0 || width != height || (width & (width - 1)) != 0) {
    return "(" + size + ": a level is a square whose side is a power of two)";
  }
  // Counts up to the exponent: a width of 256 ends at level 8, 2048 at 11, and 4096 at 12, which
  // is refused below.
  level = 0;
  while ((1u << level) < width) ++level;
  if (level >= kMipLevels) return "(" + size + ": a level is at most 2048 x 2048)";
  return std::string();
}

// Why the clip makes no bitmap of a texture level.
std::string refusalOf(const J::Clip& clip) {
  // Serves the log message only: the image is opened again to find the reason, after bitmapForClip
  // has already failed.
  if (clip.majorType() != kImageType) return "(not an image clip)";
  unsigned int level = 0;
  const std::string refusal = mipRefusal(clip, level);
  return refusal.empty() ? "(no bitmap could be made of it)" : refusal;
}

void addOnce(std::vector<std::string>& paths, const std::string& path) {
  // A linear search that keeps the first occurrence in its place, since the order of the paths is
  // the order of the attempts.
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

// The image clip of that name; invalid when there is none.
J::Clip imageClip(const std::string& name) { return J::Clip::find(name.c_str(), kImageType); }

// The image decoded from the clip; null when it cannot be read.
Utils::Ref<Image::Pixmap> decodedImage(const J::Clip& clip) {
  Net::ReadStream* data = clip.data();
  const Utils::Ref<Image::Source> source(data ? Image::Source::create(data) : nullptr);
  if (data) data->release();
  if (!source || !source->valid()) return nullptr;
  Utils::Ref<Image::Pixmap> image(new Image::Pixmap(source->width(), source->height(), source->format()));
  if (image->width() == 0) return nullptr;
  source->read(image.get(), 0);
  // Validity is asked a second time because the first check came before the pixels were read; an
  // image that fails while being read is dropped here.
  return source->valid() ? image : nullptr;
}

// A new clip of the name holding the image resampled to a square of the side, written as a PNG file in the
// temporary folder and read back; invalid when that fails.
J::Clip resampledClip(const Image::Pixmap& image, unsigned int side, const std::string& name,
                      const J::Database& database) {
  // The result is Bgra8888 whatever the format of the source. Copying into a pixmap of another
  // size is what does the resampling.
  Utils::Ref<Image::Pixmap> level(new Image::Pixmap(side, side, Image::Format::create(Image::Format::Bgra8888)));
  if (level->width() == 0) return J::Clip();
  image.copyTo(level.get());
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the file would land in the root folder.
  std::string file = std::string(base && *base ? base : "/tmp") + "/jkit-level-XXXXXX.png";
  // mkstemps overwrites the six X's in the string itself, so the file name is known only after
  // this call. The 4 is the length of ".png", which has to stay at the end.
  const int descriptor = mkstemps(file.data(), 4);
  if (descriptor < 0) return J::Clip();
  // Only the reserved name is needed: the writer and the importer below both open the file by its
  // path.
  close(descriptor);
  J::Clip clip;
  const Utils::Ref<Image::Destination> destination(Image::Destination::create(file.c_str(), level.get()));
  if (destination) destination->write();
  Net::ReadStream* stream = nullptr;
  if (destination && destination->stored() && Import::read(file.c_str(), &stream) >= 0) {
    clip = J::Clip::create(name.c_str(), stream, database);
    stream->release();
  }
  // Reached whether or not the clip was made, so the temporary file is removed on each path that
  // created it.
  unlink(file.c_str());
  return clip;
}

// The square power of two that holds the larger side, at most 2048.
unsigned int levelSide(unsigned int width, unsigned int height) {
  // An image of 300 x 200 gives 512 and one of 5000 x 100 gives 2048, where the loop stops even
  // though the side is still smaller than the image.
  const unsigned int larger = width > height ? width : height;
  unsigned int side = 1;
  while (side < larger && side < (1u << (kMipLevels - 1))) side <<= 1;
  return side;
}

}  // namespace

// Splits "maps\Wall_4.tga" into directory "maps", extension "tga", baseName "Wall_4" and
// plainBaseName "Wall". Letter case is kept, because the parts are used to build file paths. A
// null name gives empty names and the directory ".".
MapName::MapName(const char* mapFileName) {
  std::string name(mapFileName ? mapFileName : "");
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const size_t slash = name.rfind('/');
  directory = slash == std::string::npos ? "." : name.substr(0, slash);
  const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = fileName.rfind('.');
  extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  // Without a dot the count is npos, and substr then takes the whole file name.
  baseName = fileName.substr(0, dot);
  plainBaseName = baseName;
  for (unsigned int level = 0; level < kMipLevels; ++level) {
    // The underscore belongs to the suffix, so at most one level can match: "Wall_16" ends with
    // "_16" but with no other suffix. A name that is only a suffix, such as "_4", leaves
    // plainBaseName empty, which textureForMap refuses.
    if (endsWith(baseName, mipSuffix(level))) {
      plainBaseName = baseName.substr(0, baseName.size() - mipSuffix(level).size());
      break;
    }
  }
}

Utils::Ref<TextureCreator> TextureCreator::create() { return new TextureCreatorImpl; }

TextureCreatorImpl::~TextureCreatorImpl() {
  imageIndex_.clear();
  listeners_.purge();
}

void TextureCreatorImpl::addSearchDirectory(const char* directory) {
  JIF_Directory listing;
  JIF_DirectoryOpen(directory, &listing);
  // Opening the listing already supplies its first entry, so the loop body runs before the first
  // read; an empty name marks the end.
  for (; listing.name[0] != '\0'; JIF_DirectoryRead(&listing)) {
    const std::string entry(listing.name);
    for (const char* extension : kImageExtensions) {
      // An entry no longer than the extension has no base name and is passed over.
      if (entry.size() <= std::strlen(extension) || !endsWithIgnoringCase(entry, extension)) continue;
      const size_t separator = entry.find_last_of("/\\");
      const size_t start = separator == std::string::npos ? 0 : separator + 1;
      const std::string baseName = entry.substr(start, entry.size() - std::strlen(extension) - start);
      // The key is the upper-case base name without folder or extension, the same form as the clip
      // name that importImageFile looks up: "Wall_4.PNG" is found as "WALL_4". The value keeps the
      // case of the entry, since it is used as a path.
      imageIndex_.insert(upperCase(baseName).c_str(), entry.c_str());
      break;
    }
  }
  JIF_DirectoryClose(&listing);
}

void TextureCreatorImpl::addListener(TextureCreatorListener* listener) { listeners_.add(listener); }

void TextureCreatorImpl::setDatabase(const J::Database& database) { database_ = database; }

J::Database TextureCreatorImpl::database() const { return database_; }

void TextureCreatorImpl::report(const J::Object& object) {
  for (uint32_t index = 0; index < listeners_.count(); ++index) listeners_[index]->objectCreated(object);
}

// Finds or makes the bitmap with the clip's name and sets `level` from it. An invalid clip gives
// false without a log message, so callers may pass the result of imageClip directly. After any
// other failure `bitmap` is invalid; `level` means something only when the result is true.
bool TextureCreatorImpl::bitmapForClip(const J::Clip& clip, J::Bitmap& bitmap, unsigned int& level) {
  if (!clip.valid()) return false;
  const J::Text name = clip.name();
  if (clip.majorType() == kImageType) {
    bitmap = J::Bitmap::find(name);
    const bool made = !bitmap.valid();
    if (made) bitmap = J::Bitmap::create(name, clip, database_);
    if (bitmap.valid() && bitmap.isMip(level) && level < kMipLevels) return true;
    // Only a bitmap made in this call is destroyed; one that was found existed before and may be
    // in use elsewhere.
    if (made && bitmap.valid()) bitmap.destroy();
  }
  bitmap = J::Bitmap();
  JSH_TEXTURE_LOG(Warning, -2, "Image '%s' is not a valid mip level %s", static_cast<const char*>(name),
                  refusalOf(clip).c_str());
  return false;
}

// Builds a texture from clips in memory only. A clip with exactly this name wins; otherwise the
// clips with mip suffixes are used as a chain.
J::Texture TextureCreatorImpl::textureFromClips(const std::string& name) {
  J::Bitmap bitmap;
  unsigned int level = 0;
  if (bitmapForClip(imageClip(name), bitmap, level)) {
    // The level comes from the size of the image: a 256 x 256 clip is level 8, so the texture gets
    // 9 levels, of which only the top one is set here.
    J::Texture texture = J::Texture::create(name.c_str(), level + 1, database_);
    if (!texture.valid()) return texture;
    // Listeners are told before the level is set, so they cannot count on finding a bitmap in the
    // texture.
    report(texture);
    texture.setLevel(level, bitmap);
    return texture;
  }
  int lowest = -1;
  int highest = -1;
  for (unsigned int k = 0; k < kMipLevels; ++k) {
    const J::Clip clip = imageClip(name + mipSuffix(k));
    if (!clip.valid()) {
      // Missing clips below the first usable level are passed over, but a missing one after it
      // ends the chain.
      if (lowest >= 0) break;
      continue;
    }
    // A clip whose size does not match its suffix is skipped without ending the scan. With "_4"
    // and "_16" good and "_8" of the wrong size, the range becomes 2 to 4 and the second pass then
    // gives up at 3. A bad clip at the end merely leaves the chain shorter.
    if (!bitmapForClip(clip, bitmap, level) || level != k) continue;
    if (lowest < 0) lowest = static_cast<int>(k);
    highest = static_cast<int>(k);
  }
  if (lowest < 0) return J::Texture();
  J::Texture texture = J::Texture::create(name.c_str(), static_cast<unsigned int>(highest) + 1, database_);
  if (!texture.valid()) return texture;
  report(texture);
  for (int k = lowest; k <= highest; ++k) {
    const unsigned int wanted = static_cast<unsigned int>(k);
    // The scan kept only the range and no bitmaps, so each is looked up again. One unusable level
    // inside the range discards the whole texture.
    if (!bitmapForClip(imageClip(name + mipSuffix(wanted)), bitmap, level) || level != wanted) {
      texture.destroy();
      return J::Texture();
    }
    texture.setLevel(wanted, bitmap);
  }
  // Set only when the chain has levels on both sides of level 6: "_1" to "_2048" qualifies, while
  // a chain that ends at "_64" does not.
  if (lowest < static_cast<int>(kLowestLoadLevel) && highest > static_cast<int>(kLowestLoadLevel)) {
    texture.setLowestLoadLevel(kLowestLoadLevel);
  }
  return texture;
}

// Reads one file into a clip and gives it the name once it has passed as a level. An expectedLevel
// of 0 or more demands exactly that level; a negative one accepts whichever level the image has.
J::Clip TextureCreatorImpl::importClip(const std::string& clipName, const std::string& path, int expectedLevel) {
  Net::ReadStream* stream = nullptr;
  if (Import::read(path.c_str(), &stream) < 0) return J::Clip();
  // The file is judged in a clip of its own first, so that a file refused leaves the clip of the name as it
  // was.
  J::Clip clip = J::Clip::create((clipName + kIncomingSuffix).c_str(), stream, database_);
  stream->release();
  if (!clip.valid()) {
    JSH_TEXTURE_LOG(Warning, -2, "Problem creating Clip '%s'", clipName.c_str());
    return clip;
  }
  unsigned int level = 0;
  std::string refusal = mipRefusal(clip, level);
  // A file read for a particular level is never resampled, because its suffix already states which
  // size it must have.
  if (!refusal.empty() && resampling_ && expectedLevel < 0) {
    J::Clip resampled = resampledLevel(clip, clipName, path);
    if (resampled.valid()) {
      // The resampled clip takes the place of the incoming one and is judged again, so that
      // `level` and `refusal` describe the clip that is kept.
      clip.destroy();
      clip = resampled;
      refusal = mipRefusal(clip, level);
    }
  }
  if (!refusal.empty()) {
    JSH_TEXTURE_LOG(Warning, -2, "Image '%s (%s)' is not a valid mip level %s", clipName.c_str(), path.c_str(),
                    refusal.c_str());
    clip.destroy();
    return J::Clip();
  }
  if (expectedLevel >= 0 && level != static_cast<unsigned int>(expectedLevel)) {
    JSH_TEXTURE_LOG(Warning, -2, "Problem creating mip-Clip '%s', expected level %u, clip is level %u",
                    clipName.c_str(), static_cast<unsigned int>(expectedLevel), level);
    clip.destroy();
    return J::Clip();
  }
  J::Clip existing = imageClip(clipName);
  // Frees the name for the rename below. This waits until the file has passed the checks above.
  if (existing.valid()) existing.destroy();
  J::Bitmap bitmap;
  // The rename has to come first, because bitmapForClip names the bitmap after the clip; the other
  // way round it would carry the temporary suffix.
  if (clip.rename(clipName.c_str()) != 0 || !bitmapForClip(clip, bitmap, level)) {
    JSH_TEXTURE_LOG(Warning, -2, "Problem creating Clip '%s'", clipName.c_str());
    clip.destroy();
    return J::Clip();
  }
  report(clip);
  return clip;
}

J::Clip TextureCreatorImpl::resampledLevel(const J::Clip& clip, const std::string& clipName, const std::string& path) {
  const Utils::Ref<Image::Pixmap> image = decodedImage(clip);
  if (!image) return J::Clip();
  // The side is rounded up from the larger dimension, so an image of 300 x 200 becomes 512 x 512.
  const unsigned int side = levelSide(image->width(), image->height());
  J::Clip resampled = resampledClip(*image, side, clipName + kResampledSuffix, database_);
  if (resampled.valid()) {
    JSH_TEXTURE_LOG(Warning, -2, "Image '%s (%s)' is %u x %u, no texture level: resampled to %u x %u",
                    clipName.c_str(), path.c_str(), image->width(), image->height(), side, side);
  }
  return resampled;
}

// Each path is tried once: the map's own extension is one of the image extensions, and the index may name a
// file already tried, whose refusal has been logged.
J::Clip TextureCreatorImpl::importImageFile(const std::string& baseName, const MapName& map, int expectedLevel) {
  // Clips are named in upper case, while the file paths keep the case of the map name, which
  // matters on file systems that distinguish it.
  const std::string clipName = upperCase(baseName);
  const std::string stem = map.directory + "/" + baseName;
  std::vector<std::string> paths;
  // The extension given in the map name comes first. For "maps/wall.tga" the paths are wall.tga,
  // .jpg, .jpeg, .png and .bmp in that folder, then the indexed file if it is another one.
  addOnce(paths, stem + "." + map.extension);
  for (const char* extension : kImageExtensions) addOnce(paths, stem + extension);
  const Utils::String* indexed = imageIndex_.find(clipName.c_str());
  if (indexed) addOnce(paths, static_cast<const char*>(*indexed));
  for (const std::string& path : paths) {
    J::Clip clip = importClip(clipName, path, expectedLevel);
    if (clip.valid()) return clip;
  }
  return J::Clip();
}

bool TextureCreatorImpl::importMipFiles(const MapName& map) {
  bool imported = false;
  // Follows the same rule as the scan in textureFromClips: misses before the first imported level
  // are passed over, and the first miss after it ends the search. A refused file counts as a miss.
  for (unsigned int k = 0; k < kMipLevels; ++k) {
    if (importImageFile(map.plainBaseName + mipSuffix(k), map, static_cast<int>(k)).valid()) {
      imported = true;
    } else if (imported) {
      break;
    }
  }
  return imported;
}

J::Texture TextureCreatorImpl::importSingleFile(const std::string& baseName, const MapName& map) {
  if (!importImageFile(baseName, map, -1).valid()) return J::Texture();
  // Has to use the same upper-case name under which importImageFile stored the clip.
  return textureFromClips(upperCase(baseName));
}

J::Texture TextureCreatorImpl::textureForMap(const char* mapFileName, bool useDefault) {
  const MapName map(mapFileName);
  const char* mapText = mapFileName ? mapFileName : "";
  if (map.plainBaseName.empty()) {
    JSH_TEXTURE_LOG(Error, -3, "Failed to read base name from filename '%s'", mapText);
    return J::Texture();
  }
  const std::string name = upperCase(map.plainBaseName);
  // The lookup uses neither folder, extension nor mip suffix, so "a/Wall.tga" and "b/wall_4.png"
  // share the texture "WALL".
  J::Texture texture = J::Texture::find(name.c_str());
  if (texture.valid()) return texture;
  texture = textureFromClips(name);
  if (texture.valid()) return texture;
  // Imported levels can still fail to form a texture; the search then goes on with single files.
  if (importMipFiles(map)) {
    texture = textureFromClips(name);
    if (texture.valid()) return texture;
    JSH_TEXTURE_LOG(Error, -3, "Invalid MIP levels found for texture '%s' (map name '%s') - ",
                    map.plainBaseName.c_str(), mapText);
  }
  texture = importSingleFile(map.plainBaseName, map);
  if (texture.valid()) return texture;
  // For "Wall_4.tga" the file "Wall" has been tried by now. The full name is then imported as an
  // ordinary image of any level, and the texture is called "WALL_4".
  if (map.baseName != map.plainBaseName) {
    texture = importSingleFile(map.baseName, map);
    if (texture.valid()) return texture;
  }
  if (useDefault) {
    JSH_TEXTURE_LOG(Warning, -2, "Cannot locate or use texture '%s' (map name '%s') - using default",
                    map.plainBaseName.c_str(), mapText);
    return databaseDefaultTexture();
  }
  // Logged as Debug only, since the caller has said that it can do without a texture; the result
  // is then invalid.
  JSH_TEXTURE_LOG(Debug, -1, "Cannot locate or use texture '%s' (map name '%s') and default not wanted",
                  map.plainBaseName.c_str(), mapText);
  return J::Texture();
}

// A texture made here from the clip is named "DEFAULT", so later calls find it at once. Only a
// single clip of that name is considered, not a chain with mip suffixes.
J::Texture TextureCreatorImpl::databaseDefaultTexture() {
  J::Texture texture = J::Texture::find("DEFAULT");
  if (texture.valid()) return texture;
  J::Bitmap bitmap;
  unsigned int level = 0;
  const J::Clip clip = imageClip("DEFAULT");
  if (clip.valid() && bitmapForClip(clip, bitmap, level)) {
    texture = J::Texture::create("DEFAULT", level + 1, database_);
    if (texture.valid()) {
      report(texture);
      texture.setLevel(level, bitmap);
      return texture;
    }
  }
  // Also reached when there is no "DEFAULT" clip at all, or when the texture could not be created.
  JSH_TEXTURE_LOG(Warning, -2, "Database Default clip is not a valid mipLevel - using internal default texture");
  return J::Texture::defaultTexture();
}

}  // namespace JServerHelpers
