// The data shell's commands that show how the attached volumes are laid out and which classes and objects
// they hold: "show root table", "show" of a class, "list", "size", "link" and "help". Each prints its result,
// or its failure, on the standard output.
#pragma once

#include "jds/command.h"

void showRootTable();
void showClass(const JDSCommand& command);
// Without a name: the stored class descriptions; with a type name: its objects.
void listCommand(const JDSCommand& command);
void listMetaObjects();
void sizeCommand(const JDSCommand& command);
// Links every class description of the writable volumes, or the named one.
void linkCommand(const JDSCommand& command);
void printHelp();
