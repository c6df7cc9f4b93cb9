// The "Scene Graph" page of the instance dialogs: the instance's group, which the user may change where the
// dialog's options and the exporter rule allow it, its geometry's type and geometry (shown only), and "Locate",
// which shows the instance in the scene-data tree. A geometry that is missing or of a type the instance kind
// does not accept is warned of once for the page's life, however often the page re-reads.
#pragma once

#include "instance/instance_hier_pp.h"
#include "jserver/instance.h"
#include "jutils/vector.h"

namespace JEditor {

class JObjectItemBuilder;

class InstanceHierPPImpl : public InstanceHierPP {
  Q_OBJECT

 public:
  // The option bits of the instance dialogs' scene graph.
  enum Option : unsigned int {
    kNoGeom = 0x1,
    kGroupChangeable = 0x2,
    kNullGroup = 0x4,
    kGeomChangeable = 0x8,
    kNullGeom = 0x10,
  };

  InstanceHierPPImpl(const J::Object& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                     unsigned int options, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~InstanceHierPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();

 protected slots:
  // Moves the instance to the chosen group.
  virtual void onGroupSelectionChanged(const J::Object& chosen);
  // Hooks for a kind that lets the user choose its geometry; the geometry widgets only show here.
  virtual void onGeomTypeActivated(const QString& type);
  virtual void onGeomSelectionChanged(const J::Object& geom);
  void onLocateClicked();

 private:
  // Whether objects that an exporter made may change their place in the scene graph.
  bool sceneGraphEditable() const;
  void fillGeomTypes();
  void readGeom();
  JObjectItemBuilder* builderOfType(unsigned int classType) const;
  // Shows the warning unless this page has shown it before.
  static void warnOnce(bool& warned, const QString& caption, const QString& text);

  J::Instance instance_;
  unsigned int options_;
  Utils::Vector<JObjectItemBuilder*> geomBuilders_;
  bool warnedUnrecognised_ = false;
  bool warnedInvalid_ = false;
};

}  // namespace JEditor
