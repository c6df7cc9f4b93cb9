/*
 * Converts between ProjectContent and the project's XML file. Writing builds a new document from
 * the content and saves it; reading first checks the path, then the root, the Project element and
 * its version, and then walks the children of Project in file order. Each failure while reading
 * stops with a message for the caller. Both directions hold the document in an owner that frees
 * its tree on every return path.
 */
#include "jemanager/project_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include "jemanager/property_bag_xml.h"
#include "jserverhelpers/xml_document.h"
#include "log_category.h"
#include "xml_support.h"

namespace JEditor {

namespace {

const char kRoot[] = "JEditor";
const char kProject[] = "Project";
const char kVersion[] = "version";
const char kName[] = "Name";
const char kDescription[] = "Description";
const char kFile[] = "File";
const char kFileName[] = "filename";
const char kData[] = "Data";
const char kPrefs[] = "Prefs";
const char kType[] = "type";

// Turns backslashes into slashes, so a name such as sub\demo works here as sub/demo.
QByteArray systemPath(const QString& fileName) {
  QByteArray path = fileName.toUtf8();
  path.replace('\\', '/');
  return path;
}

QString fromKit(const Utils::String& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// A regular file that opens for reading: a device or a pipe would never end.
bool readableFile(const QByteArray& path) {
  // O_NONBLOCK keeps the open of a pipe without a writer from blocking before fstat can reject it.
  const int descriptor = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  const bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  close(descriptor);
  return regular;
}

// Frees the tree of the document it was given when it goes.
class DocumentOwner {
 public:
  // Holds a reference, so it must be declared after the document: locals go in reverse order, and
  // the tree is then freed while the document still exists.
  explicit DocumentOwner(XmlWrap::XmlDocument& document) : document_(document) {}
  ~DocumentOwner() { document_.deleteContent(); }
  DocumentOwner(const DocumentOwner&) = delete;
  DocumentOwner& operator=(const DocumentOwner&) = delete;

 private:
  XmlWrap::XmlDocument& document_;
};

// The same shape serves all three lists: one element for each entry, its name in the given
// attribute and its property bag as children. The entry's order number is not written, since the
// reader numbers entries afresh by position.
void writeEntries(XmlWrap::XmlNode& project, const char* element, const char* attribute,
                  const std::vector<ProjectFileEntry>& entries) {
  for (const ProjectFileEntry& entry : entries) {
    XmlWrap::XmlNode node = project.addElement(element);
    node.addAttr(attribute, xmlText(entry.name).constData());
    writePropertyBag(node, entry.data);
  }
}

// The checks of the document, in order: the "Project" element, or an invalid node and the error.
XmlWrap::XmlNode projectElement(XmlWrap::XmlDocument& document, QString& error) {
  XmlWrap::XmlNode root = document.docRoot();
  if (!isElement(root, kRoot)) {
    error = QStringLiteral("Document root was not '%1'").arg(QLatin1String(kRoot));
    return XmlWrap::XmlNode();
  }
  XmlWrap::XmlNode project = firstChildElement(root, kProject);
  if (!project.valid()) {
    error = QStringLiteral("'%1' tag not found in project file.").arg(QLatin1String(kProject));
    return project;
  }
  Utils::String version;
  if (!project.getAttr(kVersion, version)) {
    error = QStringLiteral("'%1' attribute not found on '%2' tag").arg(QLatin1String(kVersion), QLatin1String(kProject));
    return XmlWrap::XmlNode();
  }
  // Only a higher major version is refused. With an expected major of 3, "2.9" and "3.7" pass and
  // "4.0" fails; a major part that is not a number counts as 0 and passes.
  if (projectMajorVersion(fromKit(version)) > kProjectMajorVersion) {
    error = QStringLiteral("%1 Project version does not match expected %2")
                .arg(fromKit(version), QLatin1String(kProjectVersion));
    return XmlWrap::XmlNode();
  }
  return project;
}

// Reads the children of "Project" into `content`; false with the error at an invalid entry.
class EntryReader {
 public:
  explicit EntryReader(ProjectContent& content) : content_(content) {}

  // Elements with other names are skipped, so they do not make a project unreadable. If Name or
  // Description occurs twice, the last one wins.
  bool read(const XmlWrap::XmlNode& project, QString& error) {
    for (XmlWrap::XmlNodeIterator children(project); children.current().valid(); children.next()) {
      const XmlWrap::XmlNode child = children.current();
      if (isElement(child, kName)) {
        content_.name = text(child);
      } else if (isElement(child, kDescription)) {
        content_.description = text(child);
      } else if (isElement(child, kFile)) {
        if (!readFile(child, error)) return false;
      } else if (isElement(child, kData)) {
        // Files and data blocks draw on one counter: File, Data, File get 0, 1 and 2. That keeps
        // their relative order although they go to separate lists.
        if (!readBlock(child, content_.data, nextOrder_++)) return fail(error, "Invalid Project data entry");
      } else if (isElement(child, kPrefs)) {
        // Prefs stand outside that order and all carry -1.
        if (!readBlock(child, content_.prefs, -1)) return fail(error, "Invalid Project prefs entry");
      }
    }
    return true;
  }

 private:
  static QString text(const XmlWrap::XmlNode& node) {
    Utils::String value;
    node.getElement(value);
    return fromKit(value);
  }

  static bool fail(QString& error, const char* text) {
    error = QString::fromUtf8(text);
    return false;
  }

  bool readFile(const XmlWrap::XmlNode& node, QString& error) {
    Utils::String name;
    if (!node.getAttr(kFileName, name)) {
      JEMANAGER_ERROR("Project file tag missing '%s' attribute", kFileName);
      return fail(error, "Invalid Project file entry");
    }
    // The number is taken before the duplicate check, so a dropped file leaves a gap: for a.c,
    // A.C, b.c the kept entries have 0 and 2.
    ProjectFileEntry entry{nextOrder_++, fromKit(name), readPropertyBag(node)};
    const QString folded = entry.name.toLower();
    if (names_.contains(folded)) {
      content_.duplicatesDropped = true;
    } else {
      names_.insert(folded);
      content_.files.push_back(std::move(entry));
    }
    return true;
  }

  static bool readBlock(const XmlWrap::XmlNode& node, std::vector<ProjectFileEntry>& blocks, int32_t order) {
    Utils::String type;
    if (!node.getAttr(kType, type)) return false;
    blocks.push_back(ProjectFileEntry{order, fromKit(type), readPropertyBag(node)});
    return true;
  }

  ProjectContent& content_;
  // Lower-cased names of the files kept so far.
  QSet<QString> names_;
  int32_t nextOrder_ = 0;
};

}  // namespace

int writeProjectContent(const QString& fileName, const ProjectContent& content) {
  XmlWrap::XmlDocument document = XmlWrap::XmlDocument::create();
  DocumentOwner owner(document);
  XmlWrap::XmlNode project = document.createDocNode(kRoot, nullptr).addElement(kProject);
  project.addAttr(kVersion, kProjectVersion);
  project.addElement(kName, xmlText(content.name).constData());
  project.addElement(kDescription, xmlText(content.description).constData());
  writeEntries(project, kFile, kFileName, content.files);
  writeEntries(project, kData, kType, content.data);
  writeEntries(project, kPrefs, kType, content.prefs);
  return document.writeToFile(systemPath(fileName).constData(), true);
}

bool readProjectContent(const QString& fileName, ProjectContent& content, QString& error) {
  const QByteArray path = systemPath(fileName);
  const QFileInfo info(QString::fromUtf8(path));
  if (!info.exists()) {
    error = QStringLiteral("File doesn't exist.");
    return false;
  }
  if (info.isDir()) {
    error = QStringLiteral("%1 is a directory").arg(fileName);
    return false;
  }
  if (!readableFile(path)) {
    error = QStringLiteral("File is not readable");
    return false;
  }
  XmlWrap::XmlDocument document = XmlWrap::XmlDocument::createFromFile(path.constData());
  DocumentOwner owner(document);
  if (!document.valid()) {
    error = QStringLiteral("Couldn't open project file '%1'").arg(fileName);
    return false;
  }
  const XmlWrap::XmlNode project = projectElement(document, error);
  if (!project.valid()) return false;
  // Filled separately and moved over only on success, so a failed read leaves the caller's content
  // as it was.
  ProjectContent read;
  if (!EntryReader(read).read(project, error)) return false;
  content = std::move(read);
  return true;
}

// "12.3" gives 12 and "7" gives 7; an empty or non-numeric major part, or one too large for the
// type, gives 0.
unsigned int projectMajorVersion(const QString& version) {
  const int dot = version.indexOf(QLatin1Char('.'));
  bool ok = false;
  const unsigned int major = (dot < 0 ? version : version.left(dot)).toUInt(&ok, 10);
  return ok ? major : 0;
}

}  // namespace JEditor
