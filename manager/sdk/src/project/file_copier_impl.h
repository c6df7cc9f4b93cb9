// The copier of files with progress: the copy is written beside the target and renamed over it once whole.
#pragma once

#include "jemanager/file_copier.h"

namespace JEditor {

class FileCopierImpl : public FileCopier {
 public:
  bool copy(const QString& source, const QString& target, bool overwrite, QString& error) override;
};

}  // namespace JEditor
