// The property snapshot of a frame texture: the rows and columns of its grid and the texture it shows, by
// concept name. A write sets what differs; a texture that changes changes the frame texture's row.
#pragma once

#include <QtCore/QString>

#include "props/j_object_data_impl.h"

namespace JEditor {

class FrameTextureData : public JObjectDataImpl {
 public:
  FrameTextureData();
  ~FrameTextureData() override;

  void read(const J::Object& object, bool copy) override;
  // Rows, columns, then the texture. A texture name that names nothing any more keeps the texture; the run
  // time refuses to take the texture away, which changes nothing.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A frame texture of the recorded name and grid over the recorded texture, in the recorded database;
  // nothing when the texture no longer resolves, since the run time makes none without one.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  unsigned int rows() const { return rows_; }
  unsigned int columns() const { return columns_; }
  const QString& textureName() const { return texture_; }
  void setRows(unsigned int rows) { rows_ = rows; }
  void setColumns(unsigned int columns) { columns_ = columns; }
  void setTextureName(const QString& name) { texture_ = name; }

 private:
  unsigned int rows_ = 0;
  unsigned int columns_ = 0;
  QString texture_;
};

}  // namespace JEditor
