/*
 * Carries out the shell commands that list, delete, display and rename clips, and the one that
 * creates a texture from a map. The command functions take their operands from a parsed
 * JDSCommand; delete, display and rename pass them to helpers that look the object up and check
 * that it is valid before using it. No state is kept here between commands, since changes go
 * straight to the stored objects or the knowledge base. The command functions return nothing, so
 * an outcome shows only in what they print. Some output goes through printf and some through
 * std::cout, hence the flushes where one takes over from the other.
 */
#include "jds/clip_commands.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "jds/shell.h"
#include "jkkernelout/printers.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkfs/clip.h"
#include "jkkb/kb.h"
#include "jkkb/knowable.h"
#include "jnet/stream.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"
#include "jserver/texture.h"
#include "jserverhelpers/object_locator.h"
#include "jserverhelpers/texture_creator.h"

namespace {

// A flag in the top bit of viewClip's result, which displayCommand tests with "&"; the other
// results of viewClip are 0.
constexpr unsigned int kNotAClip = 0x80000000u;
constexpr unsigned int kViewBufferSize = 8192;

// Null stands both for an index past the end and for an entry stored as null, so callers need a
// single test for a missing operand.
const char* argument(const JDSCommand& command, int index) {
  return index < command.argumentCount ? command.arguments[index] : nullptr;
}

J::Object findByTypeName(const char* typeName, const char* objectName) {
  return JServerHelpers::ObjectLocator::instance()->findByTypeName(typeName, objectName);
}

void deleteClipByName(const char* name) {
  JtOIDRef<JtClip> clip;
  JtKnowable<JtClip>::findByName(name, clip);
  if (!clip.valid()) {
    std::printf("Clip %s does not exist.\n", name);
    return;
  }
  std::printf("Deleting Clip %s\n", name);
  JtProtector<JtClip> pinned(clip.demand());
  pinned->destroy();
}

void deleteClipsOfMajorType(const char* majorType) {
  unsigned int count = 0;
  J::ObjectIterator clips = J::ObjectIterator::create(J::Clip::classType(), J::Database());
  while (clips.valid()) {
    J::Clip clip = J::Clip::cast(clips.current());
    // The iterator moves on before the clip is destroyed, so that it never has to step forward
    // from an object that is already gone.
    clips.next();
    if (!clip.valid() || std::strcmp(clip.majorType(), majorType) != 0) continue;
    std::printf("Deleting Clip %s\n", static_cast<const char*>(clip.name()));
    clip.destroy();
    ++count;
  }
  std::printf("deleted %u clips.\n", count);
}

void reportRename(bool renamed) { std::printf(renamed ? "Renamed\n" : "rename failed\n"); }

// The clip is renamed through its knowledge-base name, so that its concept keeps the label form under which
// clips are found by name.
void renameClip(const char* oldName, const char* newName) {
  JtOIDRef<JtClip> clip;
  JtKnowable<JtClip>::findByName(oldName, clip);
  // The concept stays invalid when the clip is not found, so the one test below covers both a
  // missing clip and a clip without a concept.
  JtOIDRef<JtConcept> concept;
  if (clip.valid()) JtKB::theKB().findConcept(clip, concept);
  if (!concept.valid()) {
    std::printf("Can't find clip %s\n", oldName);
    return;
  }
  JtProtector<JtClip> pinned(clip.demand());
  reportRename(pinned->name(newName));
}

void renameConcept(const char* oldName, const char* newName) {
  JtOIDRef<JtConcept> concept;
  JtOIDRef<JtKBScope> anyScope;
  JtKB::theKB().findConcept(oldName, concept, anyScope);
  if (!concept.valid()) {
    std::printf("can't find any concept %s\n", oldName);
    return;
  }
  reportRename(JtKB::theKB().renameConcept(concept, newName));
}

void renameObject(const char* oldName, const char* newName, const char* typeName) {
  J::Object object = findByTypeName(typeName, oldName);
  if (!object.valid()) {
    std::printf("Can't find %s %s\n", typeName, oldName);
    return;
  }
  // J::Object::rename reports success as 0, the reverse of the bool that reportRename expects.
  reportRename(object.rename(newName) == 0);
}

// An empty argument list selects every clip. Otherwise the name must equal one of the arguments
// exactly, case included; null entries are skipped because strcmp must not be given them.
bool selected(const JDSCommand& command, const String& name) {
  if (command.argumentCount == 0) return true;
  for (int i = 0; i < command.argumentCount; ++i) {
    if (command.arguments[i] && std::strcmp(command.arguments[i], static_cast<const char*>(name)) == 0) return true;
  }
  return false;
}

// The packets in offset order, "!" before one that does not start where the one before ended or whose own
// length differs from the length its entry recorded.
void printPacketMap(JtClip& clip) {
  std::cout << "[";
  // The offset at which the next packet should start. With entries of 100 bytes at 0 and 50 at 100
  // the map reads "[0-100 100-150 ]"; a further entry at 160 would get a "!", because 150 was
  // expected.
  unsigned int expected = 0;
  Utils::AVLTreeIter<unsigned int, JtFileValue> entry(const_cast<JtPacketMap&>(clip.file()));
  for (bool more = entry.first(); more; more = entry.next()) {
    const unsigned int start = entry.key();
    JtProtector<JtPacket> packet(entry.value().packet.demand());
    // A packet that cannot be pinned counts as 0 bytes long. It is then shown as an empty range,
    // and the entry after it is marked too unless it starts at that same offset.
    const unsigned int length = packet.valid() ? packet->size() : 0;
    if (start != expected || length != entry.value().size) std::cout << "!";
    if (!packet.valid() || !packet->data()) std::cout << "\n\nWARNING CORRUPT PACKET!!\n\n";
    std::cout << start << "-" << start + length << " ";
    expected = start + length;
  }
  std::cout << "]\n";
}

}  // namespace

// Walks the stored objects whose meta object is JtClip and prints those that the arguments select.
// A name that matches nothing gives no message of its own; it just adds nothing to the count.
void lsCommand(const JDSCommand& command) {
  JtStoreState& store = JtStoreState::theStoreState();
  const JtOIDRefBase meta = store.queryMetaObject("JtClip", nullptr);
  if (!meta.valid()) {
    std::printf("Can't Locate JtClip\n");
    return;
  }
  // Text still held by printf goes out before std::cout takes over, and std::cout is flushed at
  // the end for the same reason.
  std::fflush(stdout);
  unsigned int count = 0;
  for (JtStoreIter clips(store, meta.oid()); clips.valid(); ++clips) {
    const JtOIDRef<JtClip> clip(*clips);
    JtProtector<JtClip> pinned(clip.demand());
    if (!pinned.valid() || !selected(command, pinned->name())) continue;
    ++count;
    std::cout << meta << " " << clip << "\n";
    if (command.verbose) printPacketMap(*pinned);
  }
  std::cout << "\n" << count << " clips.\n";
  std::cout.flush();
}

void deleteCommand(const JDSCommand& command) {
  const char* name = command.name;
  if (!name) return;
  // The same operand is read in two ways: as a major type, which may delete many clips, or as the
  // name of a single clip.
  if (command.variant == JDSCommand::DeleteByType) {
    deleteClipsOfMajorType(name);
  } else {
    deleteClipByName(name);
  }
}

// Returns kNotAClip for an invalid object or one of another type. A clip that is not text still
// returns 0, because its message has already been written here and displayCommand must not add a
// second one.
unsigned int viewClip(const J::Object& object, std::ostream& out) {
  if (!object.valid() || object.type() != J::Clip::classType()) return kNotAClip;
  const J::Clip clip = J::Clip::cast(object);
  const J::Text mimeType = clip.mimeType();
  if (std::strncmp(mimeType, "text/", 5) != 0) {
    out << "no viewer for the mime type " << static_cast<const char*>(mimeType) << '\n';
    return 0;
  }
  Net::ReadStream* stream = clip.data();
  out << "<<< " << static_cast<const char*>(clip.name()) << " - " << static_cast<const char*>(mimeType) << '\n';
  if (stream) {
    // The stream is passed on in pieces, so its length does not matter: 20000 bytes take three
    // full-as-possible reads of 8192, 8192 and 3616. The byte count goes to write, so zero bytes
    // in the content do not cut it short.
    char buffer[kViewBufferSize];
    unsigned int got = 0;
    while (stream->read(buffer, sizeof buffer, got, false) && got > 0) out.write(buffer, got);
  }
  out << "\n<<< (end of stream)\n";
  out.flush();
  // The stream has to be released by this function, and only after the last read.
  if (stream) stream->release();
  return 0;
}

void displayCommand(const JDSCommand& command) {
  const char* name = argument(command, 0);
  if (!name) return;
  unsigned int result = 0;
  std::fflush(stdout);
  // With a type the object is looked up under that type; without one the name is taken as a
  // concept and the object behind it is shown.
  if (const char* typeName = argument(command, 1)) {
    result = viewClip(findByTypeName(typeName, name), std::cout);
  } else {
    const J::Concept concept(name);
    if (!concept.valid()) {
      std::printf("cannot find %s\n", name);
      return;
    }
    result = viewClip(concept.object(), std::cout);
  }
  std::cout.flush();
  if (result & kNotAClip) std::printf("No viewer for \"%s\"\n", name);
}

void renameCommand(const JDSCommand& command) {
  const char* oldName = argument(command, 0);
  const char* newName = argument(command, 1);
  if (!oldName || !newName) return;
  const char* typeName = argument(command, 2);
  if (!typeName) {
    renameClip(oldName, newName);
  } else if (std::strcmp(typeName, "concept") == 0 || std::strcmp(typeName, "Concept") == 0) {
    renameConcept(oldName, newName);
  } else {
    renameObject(oldName, newName, typeName);
  }
}

void createTextureCommand(const JDSCommand& command) {
  const Utils::Ref<JServerHelpers::TextureCreator> creator = JServerHelpers::TextureCreator::create();
  J::Texture texture;
  try {
    texture = creator->textureForMap(command.name, false);
  } catch (...) {
    texture = J::Texture();
  }
  if (!texture.valid()) {
    std::printf("Failed to create texture from %s\n", command.name);
  } else if (shellVerbose()) {
    std::printf("Succeeded in creating texture from %s\n", command.name);
  }
}
