// XML documents as small value handles over libxml2 trees. An XmlDocument handle does not own its tree:
// copies share it, and deleteContent frees it for all of them. An XmlJObjectsDocument is a JML container:
// its root element "JObjects" carries the container version in "majorVer" and "minorVer".
#pragma once

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"

struct _xmlDoc;

namespace XmlWrap {

class JSERVERHELPERS_API XmlDocument {
 public:
  XmlDocument() : doc_(nullptr) {}
  explicit XmlDocument(_xmlDoc* doc) : doc_(doc) {}
  XmlDocument(const XmlDocument& other) = default;
  XmlDocument& operator=(const XmlDocument& other) = default;
  virtual ~XmlDocument();

  // A new document of XML version "1.0" without a root.
  static XmlDocument create();
  // The parsed file, read without network access, entity substitution or external DTDs; an empty handle
  // when the file cannot be read or parsed.
  static XmlDocument createFromFile(const char* path);

  // Makes a new element the document's only top-level node; content may be null. Logs "Invalid XmlDocument"
  // and gives an invalid node on an empty handle.
  XmlNode createDocNode(const char* name, const char* content);
  // The first top-level element.
  virtual XmlNode docRoot();
  // There is a tree.
  virtual bool valid() const;

  // Writes the document, indented by two spaces a level when asked, into a new file beside the target that
  // then replaces it (the file a symbolic link names), with the old file's permission bits: a failed write
  // leaves the old file as it was. The number of bytes written, -1 when the file cannot be written, and 0
  // with "Invalid XmlDocument" logged when the document is not valid.
  int writeToFile(const char* path, bool indent);
  // Frees the tree and empties this handle; the handles that shared it must not be used afterwards.
  void deleteContent();

  _xmlDoc* xmlDoc() const { return doc_; }

 private:
  _xmlDoc* doc_;
};

class JSERVERHELPERS_API XmlJObjectsDocument : public XmlDocument {
 public:
  static constexpr unsigned int MajorVersion = 1;
  static constexpr unsigned int MinorVersion = 0;

  // An empty handle without root.
  XmlJObjectsDocument();
  // A new document whose root "JObjects" carries the version.
  XmlJObjectsDocument(unsigned int majorVersion, unsigned int minorVersion);
  // Takes a parsed tree: its root must be "JObjects" and its major version at most MajorVersion, else the
  // handle is not valid and the reason is logged. A missing version attribute reads as 0.
  explicit XmlJObjectsDocument(_xmlDoc* doc);
  // Copies share the tree; the copy's root is reached through the copy.
  XmlJObjectsDocument(const XmlJObjectsDocument& other);
  XmlJObjectsDocument& operator=(const XmlJObjectsDocument& other);
  ~XmlJObjectsDocument() override;

  // A new document of version MajorVersion.MinorVersion; an empty handle, logged, when it cannot be made.
  static XmlJObjectsDocument create();
  static XmlJObjectsDocument createFromFile(const char* path);

  // The major version is at most MajorVersion; the minor version is not looked at.
  bool validVersion() const;
  // There is a tree and a "JObjects" root, and the version is valid.
  bool valid() const override;
  XmlNode docRoot() override;
  unsigned int majorVer() const { return major_; }
  unsigned int minorVer() const { return minor_; }

 private:
  static const char ContainerName[];
  static const char MajorVersionAttr[];
  static const char MinorVersionAttr[];

  XmlNode root_;
  unsigned int major_;
  unsigned int minor_;
};

}  // namespace XmlWrap
