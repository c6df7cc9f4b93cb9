// The 16x16 icon of an engine class, built from its picture on first use and kept for the life of the
// plug-in, so that a builder and its tree items hand out the same pointer. When building it fails the icon
// stays null and the next call tries again.
#pragma once

class QPixmap;

namespace JEditor {

class ClassIcon {
 public:
  // The picture in XPM form; it must outlive the icon.
  explicit ClassIcon(const char* const* xpm) : xpm_(xpm) {}
  ClassIcon(const ClassIcon&) = delete;
  ClassIcon& operator=(const ClassIcon&) = delete;

  // The icon, or null when it could not be built.
  const QPixmap* pixmap();

 private:
  const char* const* xpm_;
  // Never deleted: the plug-in's statics outlive the application that pixmaps need.
  QPixmap* pixmap_ = nullptr;
};

}  // namespace JEditor
