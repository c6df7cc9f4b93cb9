// The plug-in's exporter-integration preferences: whether objects that the 3ds Max or Maya exporter created
// may be moved to another group or rescaled in the editor ("AllowReparent", off unless the user allows it).
// The flag lives in the editor's configuration store, so every reader in the process sees the last write.
#pragma once

namespace JEditor {

class ExporterPref {
 public:
  // The plug-in's one set of these preferences.
  static ExporterPref* instance();

  bool allowReparent() const;
  void setAllowReparent(bool allow);

 private:
  ExporterPref() = default;
};

}  // namespace JEditor
