// The import commands: each file of a command is handled on its own, its failure printed, and the next one
// taken. What they create belongs to the attached volumes; saving is the shell's business.
#include "jds/import_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jds/components.h"
#include "jds/reader_listeners.h"
#include "jds/shell.h"
#include "jgamedev/placement.h"
#include "jgamedev/schema.h"
#include "jkstore/meta_object.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "jkwheels/ra_media.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserverhelpers/import.h"
#include "jutils/log.h"

namespace {

constexpr unsigned int kDefaultFontMipLevel = 9;

const char* text(const Utils::String& value) { return static_cast<const char*>(value); }

// The files of a list: words split at blanks, a file whose name holds blanks written between double quotes.
std::vector<std::string> wordsOf(const char* list) {
  // A null list gives no words, so a command without arguments does nothing. For example, door.wav
  // "my step.wav" gives two words, the second without its quotes.
  std::vector<std::string> words;
  if (!list) return words;
  const char* at = list;
  while (*at) {
    while (*at == ' ' || *at == '\t') ++at;
    // A quote matters only at the start of a word and only if another one follows. Otherwise it
    // stays an ordinary character, so an unclosed "my step.wav gives the words "my and step.wav.
    const char* closing = *at == '"' ? std::strchr(at + 1, '"') : nullptr;
    if (closing) {
      words.emplace_back(at + 1, closing);
      at = closing + 1;
      continue;
    }
    const char* end = at;
    while (*end && *end != ' ' && *end != '\t') ++end;
    // Blanks at the end of the list leave end equal to at, and this test keeps them from adding an
    // empty word.
    if (end > at) words.emplace_back(at, end);
    at = end;
  }
  return words;
}

const char* firstArgument(const JDSCommand& command) {
  return command.argumentCount > 0 ? command.arguments[0] : nullptr;
}

// The extension is the text from the last dot of the whole name; null without a dot.
const char* extensionOf(const char* fileName) { return std::strrchr(fileName, '.'); }

// Case is ignored, so .JGS and .jgs take the same branch.
bool isExtension(const char* extension, const char* wanted) { return strcasecmp(extension, wanted) == 0; }

bool isFontExtension(const char* extension) {
  return isExtension(extension, ".ttf") || isExtension(extension, ".pfa") || isExtension(extension, ".pfb");
}

void reportUndeterminedType(const char* fileName) { std::printf("unable to determine type of %s\n", fileName); }

// byExtension is true when the importer was chosen by the file name; only then is a missing
// importer put down to the file's type. Other codes are printed unsigned, so -3 would show as
// 4294967293.
void reportImportFailure(int code, const char* fileName, bool byExtension) {
  if (code == kImportFileUnreadable) {
    std::printf("File: '%s' could not be located or opened.\n", fileName);
  } else if (byExtension && code == kImportNoImporter) {
    std::printf("File: '%s' is not a known importable type.\n", fileName);
  } else {
    std::printf("Couldn't import file: '%s' error %u\n", fileName, static_cast<unsigned int>(code));
  }
}

// Puts the stream's bytes into the clip of that name, made when there is none; a clip left empty goes again.
void storeClip(Net::ReadStream* stream, const char* fileName, const char* clipName) {
  // Takes over the caller's reference to the stream and releases it at the end on both paths, so
  // callers must not touch the stream afterwards.
  J::Clip clip = J::Clip::find(clipName, nullptr);
  if (clip.valid()) {
    clip.setData(stream);
  } else {
    clip = J::Clip::create(clipName, stream, J::Database());
  }
  // The results of setData and create are not looked at; the size of the clip decides. A clip that
  // existed before is destroyed as well if the new data leaves it empty.
  if (clip.size() == 0) {
    std::printf("File '%s' may be empty or >64MB as it didn't import.\n", fileName);
    clip.destroy();
  }
  stream->release();
}

// Importing and compiling share this choice and differ in two places. A .jgs file is read as a
// schema by both, but only importing also keeps its source as a clip. A .jgp file is read as a
// placement only when compiling; when importing it falls through to the last branch and becomes a
// clip.
void importByExtension(const JDSCommand& command, const char* fileName, bool compiling) {
  const char* extension = extensionOf(fileName);
  if (!extension) {
    reportUndeterminedType(fileName);
  } else if (isExtension(extension, ".class")) {
    importClass(fileName);
  } else if (isExtension(extension, ".jgs")) {
    readSchema(fileName, J::Database());
    // The pointer from text() belongs to a temporary string, which lives until the end of this
    // full expression. It must not be kept in a variable beyond the call.
    if (!compiling) importClip(fileName, text(clipNameFor(command, fileName)));
  } else if (compiling && isExtension(extension, ".jgp")) {
    readPlacement(fileName, J::Database());
  } else if (isFontExtension(extension)) {
    importFont(fileName, command);
  } else {
    importClip(fileName, text(clipNameFor(command, fileName)));
  }
}

void importAsClass(const JDSCommand& command) {
  // The class is looked up once, before any file is touched, so an unknown class name ends the
  // whole command with a single message.
  const JtOIDRefBase classReference = JtStoreState::theStoreState().queryMetaObject(command.asClass, nullptr);
  if (!classReference.valid()) {
    std::printf("Can't locate meta object %s\n", command.asClass);
    return;
  }
  for (const std::string& word : wordsOf(firstArgument(command))) {
    // importRawObject has already printed the particular reason, so a failure here gives a second,
    // general line.
    if (importRawObject(word.c_str(), classReference) != 0) {
      std::printf("Failed to import %s\n", word.c_str());
    } else {
      std::printf("Imported %s as %s\n", word.c_str(), command.asClass);
    }
  }
}

unsigned int fontMipLevel(const JDSCommand& command) {
  // Without the option the level is 9. Text that does not start with a number reads as 0 through
  // atoi, not as the default.
  const char* mip = optionValue(command, "mip");
  return mip ? static_cast<unsigned int>(std::atoi(mip)) : kDefaultFontMipLevel;
}

// The file component that reads the file, or null (and nothing printed) when it cannot be made or opened.
Net::FileComponent* openGameFile(const char* fileName) {
  Net::FileComponent* file = createFile(Net::kFileComponentClassId, nullptr);
  if (!file) return nullptr;
  if (file->open(fileName, Net::FileComponent::Read) < 0) {
    // A file that failed to open is released here, so the caller gets either null or an open file
    // that it must release itself.
    file->release();
    return nullptr;
  }
  return file;
}

// Accepts null, so that cleanup code can run the same way whichever of its objects were made.
template <class Component>
void release(Component* component) {
  if (component) component->release();
}

// Given to printf as the format itself, so it must not contain a percent sign.
constexpr const char kNoGameDev[] = "cannot create schema, failed loading jgamedev library\n";

}  // namespace

// A non-empty second argument is used exactly as typed. Otherwise the name is derived from the
// file: sounds/door.open.wav loses its directory and its last extension and is put in upper case,
// giving DOOR.OPEN.
Utils::String clipNameFor(const JDSCommand& command, const char* fileName) {
  if (command.argumentCount > 1 && command.arguments[1] && command.arguments[1][0] != '\0') {
    return Utils::String(command.arguments[1]);
  }
  const char* base = std::strrchr(fileName, '\\');
  // A forward slash is looked for only when the name holds no backslash.
  if (!base) base = std::strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  // The dot is searched for after the directory has been cut off, so a dot in a directory name
  // cannot shorten the result.
  const char* dot = std::strrchr(base, '.');
  Utils::String name(std::string(base, dot ? dot : base + std::strlen(base)).c_str());
  name.toUpper();
  return name;
}

void importCommand(const JDSCommand& command) {
  if (command.asClass) {
    importAsClass(command);
    return;
  }
  for (const std::string& word : wordsOf(firstArgument(command))) importByExtension(command, word.c_str(), false);
}

// The arguments are the files, the clip name and the type, in that order. One type serves all the
// files, and null is passed on when it is absent.
void importWithMimeType(const JDSCommand& command) {
  const char* mimeType = command.argumentCount > 2 ? command.arguments[2] : nullptr;
  for (const std::string& word : wordsOf(firstArgument(command))) {
    importClipAs(mimeType, word.c_str(), text(clipNameFor(command, word.c_str())));
  }
}

void compileCommand(const JDSCommand& command) {
  for (const std::string& word : wordsOf(firstArgument(command))) importByExtension(command, word.c_str(), true);
}

void importClip(const char* fileName, const char* clipName) {
  Net::ReadStream* stream = nullptr;
  const int result = Import::read(fileName, &stream);
  if (result < 0) {
    // The stream may still be null here, which release() allows. After a success the reference
    // passes to storeClip instead.
    reportImportFailure(result, fileName, true);
    release(stream);
    return;
  }
  storeClip(stream, fileName, clipName);
}

void importClipAs(const char* mimeType, const char* fileName, const char* clipName) {
  Net::ReadStream* stream = nullptr;
  const int result = Import::read(fileName, mimeType, &stream);
  if (result < 0) {
    reportImportFailure(result, fileName, false);
    release(stream);
    return;
  }
  storeClip(stream, fileName, clipName);
}

void importFont(const char* fileName, const JDSCommand& command) {
  const unsigned int result = Import::read(fileName, text(clipNameFor(command, fileName)),
                                                           fontMipLevel(command), J::Database(), nullptr);
  // Failures have the top bit set, so they are negative once cast to int; zero and positive
  // results count as success and print nothing.
  if (static_cast<int>(result) >= 0) return;
  if (result == static_cast<unsigned int>(kImportFileUnreadable)) {
    std::printf("File: '%s' could not be located or opened.\n", fileName);
  } else if (result == kFontLibraryFailed) {
    std::printf("FreeType library could not be loaded\n");
  } else if (result == kFontImageTooSmall) {
    std::printf("Mip level too low, the font image cannot fit into the texture\n");
  } else {
    std::printf("Couldn't create font for file: '%s', error %u\n", fileName, result);
  }
}

void importClass(const char* fileName) {
  if (!fileExists(fileName)) {
    std::printf("Can't find %s\n", fileName);
    return;
  }
  RAMedia media{String(fileName)};
  JtMetaObject* meta = new JtMetaObject;
  const JtOIDRef<JtMetaObject> description = meta->self();
  JtStoreState& store = JtStoreState::theStoreState();
  // The class name is known only after the file has been read, so the check for a duplicate has to
  // follow readClass. A class that the store already knows is left as it is, because intern is
  // then not reached.
  if (Com::failed(meta->readClass(media))) {
    std::printf("Failed to import %s\n", fileName);
  } else if (const String name = meta->JavaClass::name(); store.queryMetaObject(name, nullptr).valid()) {
    std::printf("Class %s already interned\n", text(name));
  } else if (store.intern(description, JtMetaObject::classKnownMeta(), nullptr, false)) {
    std::printf("Imported %s\n", fileName);
  } else {
    std::printf("Failed to import %s\n", fileName);
  }
  media.close();
}

// Builds an object whose header is followed directly by the unchanged bytes of the file, and
// interns it under the given class. Returns 0 on success and -1 on failure.
int importRawObject(const char* fileName, const JtOIDRefBase& classReference) {
  if (!fileExists(fileName)) {
    std::printf("file %s not found.\n", fileName);
    return -1;
  }
  const unsigned int size = fileSize(fileName);
  // The second argument asks for room behind the header. A file of 100 bytes needs
  // sizeof(JtStorableBase) + 100, since the read below writes that far.
  void* block = JtStorableBase::operator new(sizeof(JtStorableBase), size);
  if (!block) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, __FILE__, __LINE__,
                                "Out of Object Cache!");
    return -1;
  }
  // The global placement form constructs the header in the block just obtained and allocates
  // nothing; the class has an operator new of its own, which is bypassed here.
  JtStorableBase* object = ::new (block) JtStorableBase();
  const JtOIDRefBase reference = object->self();
  RAMedia media{String(fileName)};
  media.open(0, 0);
  unsigned int read = 0;
  media.read(reinterpret_cast<char*>(object) + sizeof(JtStorableBase), size, read);
  int result = 0;
  // Interning waits for a complete read: 60 bytes of 100 prints the two numbers and leaves the
  // store alone. An empty file passes, as 0 < 0 is false.
  if (read < size) {
    std::printf("Media read fail, read %u bytes instead of %u\n", read, size);
    result = -1;
  } else if (!JtStoreState::theStoreState().intern(reference, classReference, nullptr, true)) {
    std::printf("Failed to import generic from %s\n", fileName);
    result = -1;
  }
  media.close();
  return result;
}

void readSchema(const char* fileName, const J::Database& database) {
  Net::FileComponent* file = openGameFile(fileName);
  if (!file) return;
  auto* listener = new SReaderListener;
  Net::ReadStream* stream = queryStream(file);
  GameDev::SchemaReader* entities = createEntities();
  GameDev::Schema* schema = nullptr;
  if (entities) {
    // The outcome is judged by the schema pointer, which starts as null; problems in the text are
    // printed by the listener.
    entities->readSchema(stream, listener, &schema);
    if (schema) schema->store(database);
  } else {
    std::printf(kNoGameDev);
  }
  // Everything is released in the reverse order of its making, so the stream goes before the file
  // it was obtained from.
  release(schema);
  release(entities);
  release(stream);
  listener->release();
  file->release();
}

void readPlacement(const char* fileName, const J::Database& database) {
  Net::FileComponent* file = openGameFile(fileName);
  if (!file) return;
  auto* listener = new PReaderListener;
  Net::ReadStream* stream = queryStream(file);
  GameDev::Placement* placement = createPlacement();
  if (placement) {
    // Unlike a schema, a placement has no separate store step: the reader is given the database
    // directly.
    placement->read(stream, nullptr, database, listener);
  } else {
    std::printf(kNoGameDev);
  }
  release(placement);
  release(stream);
  listener->release();
  file->release();
}
