// A volume: one file of the object store. It hands out space for elements (a 16-byte head and a payload),
// writes and reads them with their heads and CRCs, keeps the free space, the end of data and the root table
// of named elements, and writes its header, info and root-table elements when flushed.
#pragma once

#include <cstdint>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/export.h"
#include "jkstore/interval_set.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/volume_header.h"
#include "jkstore/volume_root_entry.h"
#include "jkwheels/ra_media.h"
#include "jutils/kernel_string.h"

typedef StreamableOrderedVector<VolumeRootEntry> VolumeRootTable;

class JKSTORE_API Volume {
 public:
  // The header area; the first element starts behind it.
  static constexpr uint32_t kHeaderAreaSize = 1024;
  static constexpr uint32_t kHeadSize = 16;

  // Element kinds (the low 13 bits of a head's type word).
  static constexpr uint32_t kKindHeader = 1;
  static constexpr uint32_t kKindInfo = 2;
  static constexpr uint32_t kKindRootTable = 3;
  static constexpr uint32_t kKindData = 15;

  // Bits of a head's type word.
  static constexpr uint32_t kElementMark = 0xB10B0000u;
  static constexpr uint32_t kDeadBit = 0x8000u;
  static constexpr uint32_t kRootBit = 0x4000u;
  static constexpr uint32_t kEncryptedBit = 0x2000u;

  // A free interval is taken whole when less than this would remain of it.
  static constexpr uint32_t kSmallestRemainder = 128;

  // Result codes: opened read only because the writable open failed (a success), and a bad header, element
  // or CRC.
  static constexpr unsigned int kOpenedReadOnly = 0x00040705u;
  static constexpr unsigned int kFileCorrupt = 0x80040004u;

  // A volume on the named file with every field at its default; nothing is opened.
  Volume();
  explicit Volume(const String& name);
  // A volume owns its open file: it is never copied.
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;
  // Closes the file; nothing is flushed.
  ~Volume();

  // Opens or creates the file and reads an existing one. 0, kOpenedReadOnly, the media's open failure or
  // kFileCorrupt. Access 1 makes the volume read only (its access becomes 0). A file whose header area is
  // empty (a first save that never reached its header) opens as an empty volume. A failed open leaves the
  // file closed, so that a later open tries again. An open volume returns 0 at once. Access 2 on an existing
  // file, like access 4 on a missing one, gives an empty volume. A read-only open that another program's
  // commit overtakes fails with 0x80040002 (logged): the save it began to read is no longer in force.
  unsigned int open();
  // Closes the file and returns the media's result. Nothing is flushed, and writes still buffered are dropped.
  unsigned int close();
  // Writes the root table (when changed) and a new info element, syncs the file, writes the header and syncs
  // again: the header write is the commit, and a crash at any point leaves the last committed state or this
  // one. 0 when the file is closed or read only. A failed write or sync fails the flush, and what either the
  // old or the new header names stays untouched until a later flush commits. An element write that failed
  // since the last flush (or one reported by elementNotWritten) fails the flush, raised, before it writes
  // anything: the last committed save stays whole, and a later flush commits what was written since. Once the
  // header is on the disk the flush succeeds: a dead mark of a superseded element that cannot be written then
  // is logged with its position, and the space is free all the same.
  unsigned int flush();
  // An element that belongs to the next save could not be written by its owner (`failure`, a failure code):
  // the next flush does not commit.
  void elementNotWritten(unsigned int failure);
  // Whether a flush has anything to commit or to report: something was written, freed or rebuilt since the
  // header on the file was committed or read, or an element write failed. A volume never saved has.
  bool hasUnsavedChanges() const { return changedSinceCommit_ || pendingWriteFailure_ != 0; }
  bool isOpen() const;
  // For a read-only volume: another program has committed a newer save since this one read its header, so
  // that what this volume reads is refused (a failed read is no sign of damage then). The refusal is logged
  // once, by the first read or look that meets it; the refusals record 0x80040002 as the last error without
  // logging it again.
  bool newerSaveInForce();
  // The file can be opened for reading.
  bool exists() const;

  // Writes `data` (read position 0) as a new element of `kind` and returns its payload position, or 0 when
  // the write failed (the failure is logged and raised, and its space is free again). The head bytes are
  // put in front of the bytes of `data`, which keeps them.
  unsigned int putElement(DStream& data, unsigned int kind);
  // As putElement with the root bit added to `kind`, then adds the entry (name, position, payload size) to
  // the root table, beside any entry of that name. 0 on failure, with the table unchanged.
  unsigned int putRootElement(DStream& data, const String& name, unsigned int kind);
  // Reads the element whose payload is at `pos` with at least `size` bytes into `data` in place of what it
  // held (a buffer it alone holds is reused), checking its head mark, size and CRC. 0 with the read position
  // of `data` at the first payload byte, or a failure, which leaves `data` empty.
  // A read-only volume fails its reads with 0x80040002 (logged) once another program has committed a newer
  // save to the file: the space its header names may then hold other objects' bytes.
  // An encrypted element resolves its key and then fails: decryption is not available.
  unsigned int getElement(DStream& data, unsigned int pos, unsigned int size);
  // The reads of elements that failed, damaged or unreadable, in any volume, since the program started (a read
  // refused because another program's save took over is none): a caller that waits for loads learns from it
  // that something it waits for will never come.
  static unsigned int failedElementReads();
  // A stream for a load to read its element into, kept from the loads before it, so that the read lands in a
  // buffer already made and likely still in the processor's cache; the load hands it back with
  // keepReadStream. At most four streams of up to 1 MiB are kept; they, and their buffers, go when the volume
  // closes.
  DStream takeReadStream();
  void keepReadStream(const DStream& stream);
  // The payload position of the named element, its payload size in `size`; 0 and `size` untouched when no
  // entry has that name.
  unsigned int getRootPosition(const String& name, unsigned int& size) const;
  // getElement at the named element; 0 and `data` untouched when no entry has that name.
  unsigned int getRootElement(DStream& data, const String& name);
  // Writes `data` as the new version of the element at payload position `pos` (0: none) and returns the new
  // payload position; the old space is free, and the old head is marked dead when the new copy lies
  // elsewhere. An old element that the header on the file names keeps its bytes, and its dead mark waits,
  // until the next flush has committed; one written since the last flush is freed at once, and its space may
  // take the new copy. 0 when the write failed: the old element then keeps its space.
  unsigned int replaceElement(DStream& data, unsigned int pos, unsigned int kind);
  // Replaces the named element (the root bit added to `kind`) and updates its root-table entry, or adds one
  // when the name is absent. 0 when the write failed, with the table unchanged.
  unsigned int replaceRootElement(DStream& data, const String& name, unsigned int kind);
  // Frees the element at payload position `pos` and marks it dead (both wait for the next flush's commit
  // when the header on the file names the element); a root element also loses the first root-table entry at
  // that position. 0 does nothing.
  void destroyElement(unsigned int pos);
  // Rebuilds the free set and the end of data by walking the elements of the file. What the header, the root
  // table and a save not yet committed name stays out of the free set, even when a damaged file marks it dead.
  void recover();
  // The sum of the lengths of the free intervals.
  unsigned int internalFreeSpace() const;

  const VolumeHeader& head() const { return head_; }
  const SIntervalSet<unsigned int>& freeSpace() const { return freeSpace_; }
  const VolumeRootTable& rootTable() const { return rootTable_; }
  // The end of data. After an open it also covers the info element that the header names when that lies past
  // the recorded end of data: its space is used again only once a flush has superseded it.
  uint32_t pLimit() const { return pLimit_; }
  const String& name() const { return media_.name(); }
  JIF_FileHandle* fileHandle() const { return media_.fileHandle(); }
  // The access passed to the media's open: 1 reads an existing file, 2 creates or empties it for reading
  // and writing, 4 opens or creates it for reading and writing; 0 means read only.
  uint32_t storeAccess() const { return storeAccess_; }
  void storeAccess(uint32_t access) { storeAccess_ = access; }
  uint32_t storeMode() const { return storeMode_; }
  void storeMode(uint32_t mode) { storeMode_ = mode; }
  bool readOnly() const { return storeAccess_ == 0; }
  // True makes the volume read only; false does nothing.
  void readOnly(bool on);
  // When set, space is never taken from the free set.
  void appendStrategy(bool on) { appendStrategy_ = on; }
  // Whether the store keeps changed objects that it cannot write to this volume.
  bool retainChangedObjects() const { return retainChangedObjects_; }
  void retainChangedObjects(bool on) { retainChangedObjects_ = on; }
  // False for a version 0.904 file.
  bool allowClumps() const { return allowClumps_; }
  bool wrongEndian() const { return wrongEndian_; }
  // While on, element writes of a save that follow one another in the file are gathered and written together
  // (a write elsewhere, a read of their bytes, a flush or turning this off writes them first). A gathered
  // write that fails is reported by the next flush, which then commits nothing, and is tried again ahead of
  // every later write. Off by default.
  void bufferWrites(bool on);
  // Whether a flush syncs the file before and after its header write; on by default. Turning it off gives up
  // the safety of a save against a power cut and is meant only for measuring what the syncs cost.
  void syncFlushes(bool on) { syncFlushes_ = on; }

 protected:
  void init();
  bool allowVersion();
  unsigned int buildHead();
  // Reads the volume whose header area `area` holds.
  unsigned int buildSelf(const std::vector<char>& area);
  unsigned int emitSelf();
  // Space for a payload of `size` bytes: returns the head position and sets `size` to the element's length.
  // 0 when the volume would grow to 4 GiB or beyond.
  unsigned int allocSpace(unsigned int& size);
  void freeSpace(unsigned int pos, unsigned int size);
  // Frees the element whose head is at `headPos` and marks it dead, at once or at the next commit (retire),
  // and returns its type word; 0 (nothing freed) when no sound head is found there.
  unsigned int freeElement(unsigned int headPos);
  void markDead(unsigned int headPos, unsigned int type);
  // Writes the head and `data` at `headPos`; the payload position, or 0 when the write failed.
  unsigned int putElementAt(DStream& data, unsigned int headPos, unsigned int size, unsigned int kind);
  // As putElementAt, with `reserved` as the head's third word.
  unsigned int writeElement(DStream& data, unsigned int headPos, unsigned int size, unsigned int kind,
                            uint32_t reserved);
  unsigned int getElementRaw(DStream& data, unsigned int pos, unsigned int length);
  // For a read-only volume: [pos, pos + length) in one read of the file at that position (or from a pre-read
  // that holds it); 0 or a failure, logged.
  unsigned int readInPlace(char* bytes, unsigned int pos, unsigned int length);
  // Makes the image of a small writable file, once.
  void takeImage();
  void dropImage();
  // Copies [pos, pos + length) from the image, reading the blocks it lacks; false when the image cannot hold
  // those bytes.
  bool readFromImage(char* bytes, unsigned int pos, unsigned int length);
  void addRoot(const VolumeRootEntry& entry);

 private:
  friend class VolumeWalker;

  // An element's space and type word.
  struct Placed {
    uint32_t head;
    uint32_t length;
    uint32_t type;
  };

  // The index of the entry named `name`, or -1; `lower` receives the place where such an entry goes.
  int32_t findRoot(const String& name, int32_t& lower) const;
  unsigned int checkElement(DStream& data, unsigned int size);
  // For a read-only volume, which another program may write: fails, logged, once the file's save count
  // differs from the one read with the header, for the space that header names may then hold other bytes.
  unsigned int checkSaveInForce();
  // The save count in the header's head on the file itself (0 before the first save); false when unreadable.
  bool readGeneration(uint32_t& generation);
  // Logs that a newer save is in force, and keeps it so.
  void noteOvertaken();
  unsigned int resolveEncryption(DStream& data);
  // Reads the type and size of the head at `headPos`: true when it has the element mark and its space lies
  // between the header area and the end of data.
  bool readSoundHead(unsigned int headPos, uint32_t& type, uint32_t& size);
  // The header area, as far as the file reaches, in one read of the file itself past the read buffer: the
  // save count and the header it commits come from the same bytes. False when the read fails.
  bool readHeaderArea(std::vector<char>& area);
  // Unpacks the header from the header area; `payloadLength` receives the number of header bytes unpacked.
  unsigned int readHeader(const std::vector<char>& area, uint32_t& payloadLength);
  // Whether the header head's CRC in `area` matches its `payloadLength` header bytes.
  bool headerCrcMatches(const std::vector<char>& area, uint32_t payloadLength);
  static uint32_t wordAt(const std::vector<char>& area, uint32_t offset);
  // For a read-only volume: the header area on the file is no longer `area`, for another program is saving.
  bool headerBeingWritten(const std::vector<char>& area);
  // Keeps the info element that the header names out of the free set until the next commit.
  void holdOpenedInfo();
  void noteFullVolume();
  void noteWritten(unsigned int pos, unsigned int length);
  // Writes the bytes at `pos`, into the gathered writes when they extend or lie inside them; 0 or a failure.
  unsigned int writeBytes(uint32_t pos, const void* bytes, uint32_t count);
  // Writes the gathered bytes to the file; 0 or a failure, which keeps them.
  unsigned int drainWrites();
  bool overlapsBufferedWrites(unsigned int pos, unsigned int length) const;
  // Writes `data` as a new element of `kind` in fresh space, recorded in `placed`; its payload position in `pos`.
  // A failed write gives the space back.
  unsigned int placeFresh(DStream& data, unsigned int kind, Placed& placed, unsigned int& pos);
  unsigned int emitRootTable(VolumeHeader& header, Placed& root);
  unsigned int emitInfo(VolumeHeader& header, const Placed& extra, Placed& info);
  // Writes the header and its head; a write that reports a failure but left the file holding every byte of
  // them succeeds.
  unsigned int emitHeader(const VolumeHeader& header);
  // The file itself, past every buffer, begins with `bytes`.
  bool holdsHeader(const std::vector<char>& bytes);
  unsigned int syncFile();
  // The dead mark of a superseded element, once the header is on the disk: a failure is logged, not reported,
  // for the save stands.
  void markDeadAfterCommit(unsigned int headPos, unsigned int type);
  void deadMark(unsigned int type, unsigned char (&bytes)[4]) const;
  // After the new header is on the disk: the superseded elements are marked dead and their space freed.
  void commit(const VolumeHeader& header, const Placed& oldRoot, const Placed& info);
  // Keeps an element out of the free set, and its dead mark back, until the next commit.
  void hold(const Placed& element);
  // Frees an element no longer named: at once when it was written since the last commit, else at the next.
  void retire(const Placed& element);
  // The space was given out since the header on the file was written: no header on the file names it.
  bool writtenSinceCommit(unsigned int head, unsigned int length) const;
  void takeFromFreeSet(unsigned int start, unsigned int end);
  // Takes what the header, the root table and the held space name out of the free set.
  void keepNamedElements();
  // Takes the element at payload position `pos` with `size` payload bytes out of the free set.
  void keepElement(unsigned int pos, unsigned int size);
  // Whether the header area holds anything: a file whose first save never reached its header holds no save.
  static bool holdsACommit(const std::vector<char>& area);
  // The state of a volume with no elements.
  void startEmpty();
  void forgetFailedOpen();

  VolumeHeader head_;
  RAMedia media_;
  SIntervalSet<unsigned int> freeSpace_;
  uint32_t pLimit_;
  VolumeRootTable rootTable_;
  bool rootTableChanged_;
  uint32_t storeAccess_;
  uint32_t storeMode_;
  bool wrongEndian_;
  bool appendStrategy_;
  bool retainChangedObjects_;
  bool allowClumps_;
  // Space that is free once the next header is in force but that a header on the file may still name (the
  // info element it names, elements replaced or destroyed since), and the dead marks that wait with it.
  SIntervalSet<unsigned int> held_;
  std::vector<Placed> pendingDead_;
  // Space given out since the last header was committed.
  SIntervalSet<unsigned int> uncommitted_;
  bool syncFlushes_;
  // Something was written, freed or rebuilt since the header on the file was committed or read.
  bool changedSinceCommit_;
  // Gathered element writes: the bytes of the file from `bufferStart_` on, not yet written.
  bool bufferingWrites_;
  uint32_t bufferStart_;
  std::vector<char> writeBuffer_;
  std::vector<DStream> readStreams_;
  // The bytes of a small writable file, which no other program writes, for its element reads: read in large
  // blocks as reads first reach them (`imageBlocks_` marks the blocks read); dropped at this volume's first
  // write, and not taken again until the file is closed.
  std::vector<char> image_;
  std::vector<bool> imageBlocks_;
  bool imageBarred_ = false;
  // The first element write that failed since the last flush; the flush reports it.
  unsigned int pendingWriteFailure_;
  // The file's length as last learnt: reads that would pass it learn it again.
  uint32_t knownLength_;
  // The count of saves committed to the file, kept in the third word of the header's head, as of the header
  // this volume reads or last wrote.
  uint32_t generation_;
  // Read only: a newer save than the one read was found in force, and said so in the log.
  bool overtaken_;
};
