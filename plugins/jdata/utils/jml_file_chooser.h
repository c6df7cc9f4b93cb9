// The file choosers of the J XML wizards: the name the user picks, with ".jml" added unless it ends in it in
// any case.
#pragma once

#include <QtCore/QString>

#include "jemanager/prompter.h"

namespace JEditor {

// Asks through the prompter; the empty string when the user cancels.
QString chooseJmlFile(QWidget* parent, Prompter::Kind kind, const QString& filter, const QString& name,
                      const QString& caption);

}  // namespace JEditor
