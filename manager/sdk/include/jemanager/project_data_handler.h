// A block of project-wide plug-in data kept in the project file: a builder of the type
// "vesk/core/projectdatahandler" whose name is the type under which its block is stored.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/builder.h"
#include "jemanager/export.h"
#include "jemanager/property_bag.h"

namespace JEditor {

class JEMANAGER_API ProjectDataHandler : public QObject, public Builder {
  Q_OBJECT

 public:
  ProjectDataHandler();
  ~ProjectDataHandler() override;

  QString type() override;
  QObject* qObject() { return this; }

  // Takes the block read from a project file.
  virtual void read(const Utils::Ref<PropertyBag>& data) = 0;
  // The block to store: never an empty reference, an empty bag is allowed.
  virtual Utils::Ref<PropertyBag> write() = 0;
  // Forgets the project's data.
  virtual void clear() = 0;
};

}  // namespace JEditor
