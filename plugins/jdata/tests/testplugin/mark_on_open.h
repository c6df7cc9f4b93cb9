// The driver of the editor's program runs in the tests: when JEPLUGJDATA_TEST_MARK names a group, the plug-in
// marks it through its row's "Mark" entry once the project has opened, says so on the error stream, and ends
// the run as File > Exit does. Without the variable it does nothing.
#pragma once

#include <QtCore/QObject>

#include "jemanager/builder.h"

namespace JDataTestPlugin {

class MarkOnOpen : public QObject, public JEditor::Builder {
  Q_OBJECT

 public:
  MarkOnOpen();
  ~MarkOnOpen() override;

  QString type() override;
  QString name() override;
  // Connects to the file manager, which exists only once the tools are made.
  void postStart() override;

 public slots:
  void onOpenCompleted();
};

}  // namespace JDataTestPlugin
