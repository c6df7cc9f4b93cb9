// libJEPlugTestTools: tool builders whose names sort otherwise than they are made, one whose tool is null, a
// builder of another kind under a tool's name, and the probe that records it all.
#include "jemanager/service_keys.h"
#include "jemanager/tool.h"
#include "test_probe.h"

namespace {

// As the library loads, its global builders register themselves with the manager, and each later
// call on them or on their tools adds a line to the probe's journal for the tests to read. The
// probe comes first among the globals of this file, so it is constructed before the builders and
// destroyed after them.
TestPlugins::Probe theProbe("tools");

void registerWithManager(JEditor::Builder* builder) {
  if (JEditor::Manager* manager = JEditor::Manager::instance()) manager->pluginManager()->registerBuilder(builder);
}

class Info : public JEditor::ToolInfo {
 public:
  explicit Info(const QString& id) : id_(id) {}
  QString id() override { return id_; }
  unsigned int version() override { return 1030000; }
  QString comment() override { return QStringLiteral("A tool of the tests"); }
  QString company() override { return QStringLiteral("Tests"); }
  QString copyright() override { return QString(); }

 private:
  QString id_;
};

class JournalTool : public JEditor::Tool {
 public:
  // The tool refers to its builder's Info and does not copy it, so the builder must outlive the
  // tool.
  explicit JournalTool(Info& info) : info_(info) {}
  // Writes to the probe, so tools have to be released while the plug-in's globals still exist.
  ~JournalTool() override { theProbe.journal.append(QStringLiteral("destroy ") + info_.id()); }
  JEditor::ToolInfo* info() override { return &info_; }
  void initialise(int stage) override {
    theProbe.journal.append(QStringLiteral("initialise %1 %2").arg(info_.id()).arg(stage));
  }

 private:
  Info& info_;
};

class JournalToolBuilder : public JEditor::ToolBuilder {
 public:
  JournalToolBuilder(const char* name, bool makesTool) : info_(QString::fromUtf8(name)), makesTool_(makesTool) {
    // Registered in the body, when info_ is ready and virtual calls already reach this class.
    registerWithManager(this);
  }
  QString name() override { return info_.id(); }
  JEditor::ToolInfo* info() override { return &info_; }
  Utils::Ref<JEditor::Tool> create() override {
    theProbe.journal.append(QStringLiteral("create ") + info_.id());
    // The call is recorded even when no tool comes of it, so the journal shows that the builder
    // was asked.
    return makesTool_ ? Utils::Ref<JEditor::Tool>(new JournalTool(info_)) : Utils::Ref<JEditor::Tool>();
  }
  void postStart() override { theProbe.journal.append(QStringLiteral("post-start ") + type() + " " + name()); }

 private:
  Info info_;
  bool makesTool_;
};

// A builder of any type; it records its post-start.
class PlainBuilder : public JEditor::Builder {
 public:
  PlainBuilder(const char* type, const char* name)
      : type_(QString::fromUtf8(type)), name_(QString::fromUtf8(name)) {
    registerWithManager(this);
  }
  QString type() override { return type_; }
  QString name() override { return name_; }
  void postStart() override { theProbe.journal.append(QStringLiteral("post-start ") + type_ + " " + name_); }

 private:
  QString type_;
  QString name_;
};

// Registration runs from top to bottom: tree, commgr, null, audio. Sorted by name the order is
// "vesk/commgr", then audio, null and tree under "vesk/core".
JournalToolBuilder theTree("vesk/core/tree", true);
JournalToolBuilder theCommgr("vesk/commgr", true);
JournalToolBuilder theNull("vesk/core/null", false);
JournalToolBuilder theAudio("vesk/core/audio", true);
// Shares its name with the first tool builder but not its type, so a lookup that went by name
// alone would mix the two up.
PlainBuilder theHandler(JEditor::TypeKey::kFileHandler, "vesk/core/tree");

}  // namespace
