// What the tests of the JML export and import share: elements cut out of the demo's sample scene and put
// together into documents of their own, the plinth's element at another height, the debug lines of the
// plug-in's log category recorded while a capture lives, and the application preferences a page stored.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <string>

#include "jemanager/property_bag.h"
#include "jkit_testing/log_capture.h"

namespace JDataTest {

// The element of that kind and name in the document, its own lines whole; empty when there is none.
QByteArray elementOf(const QByteArray& document, const char* kind, const char* name);
// A JML document of the elements.
QByteArray jmlDocument(const QList<QByteArray>& elements);
// The sample's element of the group "plinth", standing at that height (z) in its zone "hall".
QByteArray plinthAt(const char* z);

// Records the debug lines of the category "JEJData" while it lives, whatever the log's configuration.
class JEJDataDebugCapture {
 public:
  JEJDataDebugCapture();
  ~JEJDataDebugCapture();
  JEJDataDebugCapture(const JEJDataDebugCapture&) = delete;
  JEJDataDebugCapture& operator=(const JEJDataDebugCapture&) = delete;

  bool mentions(const std::string& text) const;
  void clear();

 private:
  Utils::Ref<JkitTesting::RecordingLogger> lines_;
  Utils::Ref<Utils::Logger> previous_;
  int category_;
  int previousLevel_;
  bool previousEnabled_;
};

// The bag the preferences manager stored for the application page of that path; empty when none is stored.
Utils::Ref<JEditor::PropertyBag> storedAppPrefs(const char* path);

}  // namespace JDataTest
