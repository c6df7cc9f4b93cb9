/*
 * Keeps the registries of file types, code types and codecs, and answers format questions by
 * asking the codecs in turn. The constructor fills the registries through the same add methods
 * that callers use. The codec list stays sorted by ascending priority because entries go in
 * through insertCodec alone. The searches walk that list from the front, so a lower number is
 * asked earlier and the first codec that agrees ends the search.
 */
#include "manager.h"

#include "components.h"
#include "jaudiodata/results.h"

namespace AudioData {

namespace {

// A codec added later at this shared priority lands behind the earlier ones and is asked after
// them.
constexpr int kDefaultCodecPriority = 100;

// Code-type ids of the whole process: raised before each use, never reset.
unsigned lastCodeTypeId = 0;

struct BuiltInFileType {
  const char* subtype;
  const char* extension;
};

constexpr BuiltInFileType kBuiltInFileTypes[] = {
    {"x-wav", "wav"}, {"x-vag", "vag"}, {"x-ms-wma", "wma"}, {"x-s-vag", "svag"}};
constexpr const char* kBuiltInCodeTypes[] = {"Pcm", "Microsoft Adpcm", "Vag Adpcm", "Microsoft WMA",
                                             "Stereo Vag Adpcm"};

}  // namespace

ManagerImpl::ManagerImpl() {
  // The ids are not kept: they follow from the order of the tables. File types get 1 to 4 here, so
  // "vag" is 2. Code types get 1 to 5 if nothing in the process has raised the counter before.
  unsigned id = 0;
  for (const BuiltInFileType& type : kBuiltInFileTypes) addFileType(type.subtype, type.extension, &id);
  for (const char* name : kBuiltInCodeTypes) addCodeType(name, &id);
  addCodec(kBuiltInCodecClassId, kBuiltInCodecLibrary);
}

Com::Result ManagerImpl::queryInterface(const Com::UUID& interfaceId, void** out) {
  if (interfaceId == Manager::iid) {
    *out = static_cast<Manager*>(this);
    addRef();
    return Com::kOk;
  }
  return ComObject<JtManager>::queryInterface(interfaceId, out);
}

// Walks the whole tree, since it is keyed by id and not by text. The member pointer picks the name
// to compare. Ids start at 1, which leaves 0 free to mean no match.
unsigned ManagerImpl::firstFileType(const char* text, Utils::String FileTypeNames::*field) {
  Utils::AVLTreeIter<unsigned, FileTypeNames> entry(fileTypes_);
  for (bool more = entry.first(); more; more = entry.next()) {
    if (entry.value().*field == text) return entry.key();
  }
  return 0;
}

unsigned ManagerImpl::fileTypeByName(const char* subtype) {
  return firstFileType(subtype, &FileTypeNames::subtype);
}

unsigned ManagerImpl::fileTypeByExtension(const char* extension) {
  return firstFileType(extension, &FileTypeNames::extension);
}

// An unknown id leaves `text` unchanged.
Com::Result ManagerImpl::fileTypeText(unsigned id, Utils::String FileTypeNames::*field, Utils::String& text) {
  const FileTypeNames* names = fileTypes_.find(id);
  if (!names) return kUnknownFileType;
  text = names->*field;
  return Com::kOk;
}

Com::Result ManagerImpl::fileTypeName(unsigned id, Utils::String& subtype) {
  return fileTypeText(id, &FileTypeNames::subtype, subtype);
}

Com::Result ManagerImpl::fileTypeExtension(unsigned id, Utils::String& extension) {
  return fileTypeText(id, &FileTypeNames::extension, extension);
}

// Does not look for duplicates: adding a subtype twice gives two ids. Removing a type does not
// give its id back to the counter.
Com::Result ManagerImpl::addFileType(const char* subtype, const char* extension, unsigned* id) {
  *id = nextFileTypeId_++;
  fileTypes_.insert(*id, FileTypeNames{subtype, extension});
  return Com::kOk;
}

unsigned ManagerImpl::fileTypeCount() {
  unsigned count = 0;
  Utils::AVLTreeIter<unsigned, FileTypeNames> entry(fileTypes_);
  for (bool more = entry.first(); more; more = entry.next()) ++count;
  return count;
}

// The index is a position in the tree's iteration, not an id. With the four built-in types, index
// 4 runs off the end after four steps and gives kOutOfBounds.
Com::Result ManagerImpl::fileTypeFormat(unsigned index, Format** format) {
  *format = nullptr;
  Utils::AVLTreeIter<unsigned, FileTypeNames> entry(fileTypes_);
  bool more = entry.first();
  for (unsigned at = 0; more && at < index; ++at) more = entry.next();
  if (!more) return kOutOfBounds;
  ComponentRef<Format> made = newFormat();
  if (!made) return kFailure;
  made->setFileType(entry.key());
  *format = made.share();
  return Com::kOk;
}

Com::Result ManagerImpl::removeFileType(unsigned id) {
  return fileTypes_.remove(id) ? Com::kOk : kUnknownFileType;
}

Com::Result ManagerImpl::addCodeType(const char* name, unsigned* id) {
  CodeTypeEntry entry;
  // Raised before use, so the first id is 1 and 0 can stand for a bad index in codeTypeName.
  entry.id = ++lastCodeTypeId;
  entry.name = name;
  codeTypes_.add(entry);
  *id = entry.id;
  return Com::kOk;
}

unsigned ManagerImpl::codeTypeCount() { return codeTypes_.count(); }

unsigned ManagerImpl::codeTypeName(unsigned index, Utils::String& name) {
  if (index >= codeTypes_.count()) {
    name = "Unknown code type";
    return 0;
  }
  name = codeTypes_[index].name;
  return codeTypes_[index].id;
}

Com::Result ManagerImpl::removeCodeType(unsigned id) {
  for (uint32_t index = 0; index < codeTypes_.count(); ++index) {
    if (codeTypes_[index].id == id) {
      // Keeps the order of the rest, so the index of each later code type drops by one.
      codeTypes_.removeAtOrdered(index);
      return Com::kOk;
    }
  }
  return kUnknownCodeType;
}

// The scan relies on the list being sorted already. With priorities 100, 100 and 200, a new 100
// stops at index 2, between the last 100 and the 200.
void ManagerImpl::insertCodec(const CodecEntry& entry) {
  uint32_t index = 0;
  while (index < codecs_.count() && codecs_[index].priority <= entry.priority) ++index;
  codecs_.insert(entry, index);
}

Com::Result ManagerImpl::addCodec(const Com::UUID& classId, const char* library) {
  CodecEntry entry;
  const Com::Result result = createComponent(classId, library, entry.codec);
  // A success code without a codec still counts as failure, so a null codec does not enter the
  // list that the searches call through.
  if (!entry.codec) return Com::failed(result) ? result : kFailure;
  entry.priority = kDefaultCodecPriority;
  entry.classId = classId;
  insertCodec(entry);
  return Com::kOk;
}

unsigned ManagerImpl::codecCount() { return codecs_.count(); }

Com::Result ManagerImpl::codecClassId(unsigned index, Com::UUID& classId) {
  if (index >= codecs_.count()) return kOutOfBounds;
  classId = codecs_[index].classId;
  return Com::kOk;
}

// On false, `index` equals the count and must not be used as a position.
bool ManagerImpl::findCodecEntry(const Com::UUID& classId, uint32_t& index) const {
  for (index = 0; index < codecs_.count(); ++index) {
    if (codecs_[index].classId == classId) return true;
  }
  return false;
}

int ManagerImpl::codecPriority(const Com::UUID& classId) {
  uint32_t index = 0;
  return findCodecEntry(classId, index) ? codecs_[index].priority : -1;
}

Com::Result ManagerImpl::setCodecPriority(const Com::UUID& classId, int priority) {
  uint32_t index = 0;
  if (!findCodecEntry(classId, index)) return kUnknownCodeType;
  // The copy holds the codec while its entry is out of the list. Re-entry goes behind equals: with
  // A and B both at 100, setting A to 100 again moves it after B.
  CodecEntry entry = codecs_[index];
  codecs_.removeAtOrdered(index);
  entry.priority = priority;
  insertCodec(entry);
  return Com::kOk;
}

Com::Result ManagerImpl::removeCodec(const Com::UUID& classId) {
  uint32_t index = 0;
  if (!findCodecEntry(classId, index)) return kUnknownCodeType;
  codecs_.removeAtOrdered(index);
  return Com::kOk;
}

Com::Result ManagerImpl::canConvert(Format* source, Format* destination) {
  for (uint32_t index = 0; index < codecs_.count(); ++index) {
    // This reference of its own keeps the codec alive through the call, even if its entry leaves
    // the list meanwhile.
    ComponentRef<Codec> codec = codecs_[index].codec;
    if (codec->accept(source, destination) == Com::kOk) return Com::kOk;
  }
  return kNoCodecConverts;
}

// The codecs share the caller's `format` and `dataSize`, and the first result that is not a
// failure is passed on as it is, which need not be kOk.
Com::Result ManagerImpl::readFormat(AudioDataLocation* location, Format* format, unsigned* dataSize) {
  for (uint32_t index = 0; index < codecs_.count(); ++index) {
    ComponentRef<Codec> codec = codecs_[index].codec;
    const Com::Result result = codec->readFormat(location, format, dataSize);
    if (!Com::failed(result)) return result;
  }
  return kNoCodecReadsFormat;
}

Com::Result ManagerImpl::findCodec(Format* source, Format* wanted, Codec** codec) {
  *codec = nullptr;
  // The codecs are asked with a format made from `wanted`, so what accept does to its destination
  // does not reach the caller's object.
  ComponentRef<Format> destination = newFormat(wanted);
  if (!destination) return kFailure;
  for (uint32_t index = 0; index < codecs_.count(); ++index) {
    ComponentRef<Codec> candidate = codecs_[index].codec;
    if (!Com::failed(candidate->accept(source, destination.get()))) {
      *codec = candidate.share();
      return Com::kOk;
    }
  }
  return kNoCodecConverts;
}

}  // namespace AudioData
