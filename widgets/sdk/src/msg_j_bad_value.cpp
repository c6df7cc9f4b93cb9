/*
 * Tells the user that the named item was given an invalid value; the widget argument is ignored.
 */
#include "jewidgets/msg_j_bad_value.h"

#include "jemanager/prompter.h"

void MsgJBadValue(QWidget*, const QString& itemName) {
  JEditor::Prompter::information(nullptr, QStringLiteral("Bad value for J item"),
                                 QStringLiteral("You have entered an invalid value for ") + itemName +
                                     QStringLiteral(" please reenter"));
}
