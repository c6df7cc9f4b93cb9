// The data shell's commands between the attached volumes and JML documents: "importXML" reads a document's
// objects into the volumes, "exportXML" writes every named object of the volumes into a document, and
// "show portals" tells how each portal instance is linked. Each prints its outcome on the standard output.
#pragma once

#include "jds/command.h"

// With "nooverwrite" an object that exists already is kept, with a warning; otherwise it is overwritten where
// its volume may be changed and silently kept where it may not. Objects that do not exist yet are created.
void importXmlCommand(const JDSCommand& command);
void exportXmlCommand(const JDSCommand& command);
void showPortals();
