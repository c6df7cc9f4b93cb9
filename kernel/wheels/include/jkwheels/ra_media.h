// Named storage media, and the random-access file kind through which the store reads and writes its volume
// files at given positions. Every failure is logged in category "database" and raised as a result code.
#pragma once

#include "jkwheels/export.h"
#include "jsys/file.h"
#include "jutils/kernel_string.h"

// A named medium that can be opened, read, written and sized. Result codes are 0 on success.
class JKWHEELS_API Media {
 public:
  Media();
  explicit Media(const String& name);
  Media(const Media& other);
  Media& operator=(const Media& other);
  virtual ~Media();

  virtual bool isOpen() const = 0;
  virtual unsigned int open(unsigned int flags, unsigned int mode) = 0;
  virtual unsigned int close() = 0;
  virtual unsigned int read(void* buffer, unsigned int count, unsigned int& done) = 0;
  virtual unsigned int write(const void* buffer, unsigned int count, unsigned int& done) = 0;
  // 0xFFFFFFFF: this medium has no size.
  virtual unsigned int size();

  const String& name() const { return name_; }
  void setName(const String& name) { name_ = name; }

 private:
  String name_;
};

// A file of the system interface. Open flags: 2 creates or empties the file for reading and writing, 4 opens
// it for reading and writing and creates it when missing, anything else opens an existing file read only.
// A copy shares the open file: only one of the two may close it (the other is given init()).
class JKWHEELS_API RAMedia : public Media {
 public:
  // Closed, with no name.
  RAMedia();
  explicit RAMedia(const String& name);
  RAMedia(const RAMedia& other);
  RAMedia& operator=(const RAMedia& other);
  ~RAMedia() override;

  JIF_FileHandle* fileHandle() const { return handle_; }
  // Forgets the handle without closing it.
  void init() { handle_ = JIF_INVALID_FILE; }

  bool isOpen() const override;
  // Closes an open file first.
  unsigned int open(unsigned int flags, unsigned int mode) override;
  unsigned int close() override;
  // Exactly count bytes, or a failure that leaves done unchanged.
  unsigned int read(void* buffer, unsigned int count, unsigned int& done) override;
  unsigned int write(const void* buffer, unsigned int count, unsigned int& done) override;
  // 0 when closed; asking the size moves the file position to the start.
  unsigned int size() override;

  // The new position from the start, or 0xFFFFFFFF on failure.
  unsigned int seek(unsigned int position);
  // Reads at the position: exactly count bytes, or a failure that leaves done unchanged. A file open for
  // writing is read without moving its position; one open only for reading is left after the bytes.
  unsigned int readAt(unsigned int position, void* buffer, unsigned int count, unsigned int& done);
  // Writes at the position without moving the file position; exactly count bytes, or a failure.
  unsigned int writeAt(unsigned int position, const void* buffer, unsigned int count, unsigned int& done);

  // Whether the name opens for reading; the medium's own handle is not touched.
  bool exists() const;

 private:
  JIF_FileHandle* handle_;
};
