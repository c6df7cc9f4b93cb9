/*
 * Writes a scene's embedded images to disk, one file per image index. The folder is made when the
 * first writable image arrives and is at once handed to the scene, which removes it later. Names
 * already used are remembered, so a repeated index gets its earlier name and a clash between
 * images gets a numbered one. Failures become warnings on the scene and an empty name.
 */
#include "texture_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace HostScene {

namespace {

// The last part of a path the file gives, when it is a plain file name.
std::string plainFileName(const std::string& name) {
  // Both kinds of slash count, as the file may come from another system: "C:\tex\wood.png" gives
  // "wood.png". Dropping the folders and refusing "." and ".." keeps the file inside the texture
  // folder.
  size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return {};
  return last;
}

std::string formatExtension(const aiTexture& image) {
  std::string hint;
  // The size bound matters when the hint fills its array without a terminating zero. Only letters
  // and digits pass, so the hint cannot add a separator to the file name.
  for (size_t i = 0; i < sizeof(image.achFormatHint) && image.achFormatHint[i]; ++i) {
    char c = image.achFormatHint[i];
    if (!std::isalnum(static_cast<unsigned char>(c))) return "bin";
    hint += c;
  }
  return hint.empty() ? "bin" : hint;
}

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int descriptor, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written, size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string TextureFolder::write(const aiTexture& image, unsigned int index) {
  auto known = nameOfImage_.find(index);
  if (known != nameOfImage_.end()) return known->second;
  std::string name = nameFor(image, index);
  // In assimp a height of 0 marks a compressed image, whose byte count is in mWidth. Any other
  // height means raw pixels.
  if (image.mHeight != 0 || !image.pcData) {
    scene_.warnings.push_back("Embedded image " + std::to_string(index) +
                              " is not a compressed image file: not written");
    return {};
  }
  if (!makeFolder()) return {};
  std::string path = folder_ + "/" + name;
  // O_EXCL refuses a name that already exists, links included, so nothing is overwritten. Mode
  // 0600 leaves the file to its owner.
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool good = descriptor >= 0 && writeAll(descriptor, image.pcData, image.mWidth);
  // Saved before close, which may change errno.
  int failure = errno;
  if (descriptor >= 0 && close(descriptor) != 0) good = false;
  if (!good) {
    scene_.warnings.push_back("Embedded image " + std::to_string(index) + " could not be written to " + path + ": " +
                              strerror(failure));
    return {};
  }
  written_.insert(name);
  nameOfImage_[index] = name;
  return name;
}

std::string TextureFolder::nameFor(const aiTexture& image, unsigned int index) const {
  std::string own = plainFileName(image.mFilename.C_Str());
  // A name without an extension takes the image type's, by which the image is read back.
  if (!own.empty() && own.find('.') == std::string::npos) own += "." + formatExtension(image);
  // If two images are both "wood.png" and the second has index 1 and the hint "png", the second
  // becomes "texture_1.png".
  if (!own.empty() && !written_.count(own)) return own;
  return "texture_" + std::to_string(index) + "." + formatExtension(image);
}

bool TextureFolder::makeFolder() {
  if (!folder_.empty()) return true;
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/hostscene-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. folder_ is set
  // only on success, so after a failure the next image tries again.
  if (!mkdtemp(pattern.data())) {
    scene_.warnings.push_back("No folder for the embedded images could be made: " + std::string(strerror(errno)));
    return false;
  }
  folder_ = pattern;
  scene_.ownFolder(folder_);
  scene_.textureFolders.push_back(folder_);
  return true;
}

}  // namespace HostScene
