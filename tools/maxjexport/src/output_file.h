// Where an export writes: the folder part of a path, the name with its extension in small letters, and the
// temporary file beside the output into which the export writes, renamed over the output only after a good
// save, so that a failed export leaves the output as it was.
#pragma once

#include <string>

// The path up to and including its last '/' or '\'; empty when it has neither.
std::string directoryPart(const std::string& path);
// The path with the extension of its last component (after its last '.') in small letters; a last component
// without '.' is left as it is.
std::string withLowerCaseExtension(const std::string& path);
// Whether the file exists without its owner's write permission.
bool isWriteProtected(const std::string& path);

class TemporaryOutput {
 public:
  TemporaryOutput() = default;
  // Removes the temporary file unless it was committed.
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  // Creates a new, empty file beside the output, exclusively; false when it cannot be made.
  bool create(const std::string& output);
  const std::string& path() const { return path_; }
  // Renames the temporary file over the output; false when that fails (the temporary file is removed then).
  bool commit();
  // Removes the temporary file.
  void discard();

 private:
  std::string output_;
  std::string path_;
};
