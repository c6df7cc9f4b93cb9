// The data shell's commands on clips and named objects: "ls" of the stored clips, "delete" of a clip by name or of every clip of a
// major type, "display" of a text clip, "rename" of a clip, a concept or an engine object, and
// "createTextureFrom". Each prints its outcome on the standard output.
#pragma once

#include <iosfwd>

#include "jds/command.h"

namespace J {
class Object;
}

// Without arguments every clip, else those of the names given; the long form shows each packet map.
void lsCommand(const JDSCommand& command);
void deleteCommand(const JDSCommand& command);
void displayCommand(const JDSCommand& command);
void renameCommand(const JDSCommand& command);
void createTextureCommand(const JDSCommand& command);

// Writes a text clip to the stream: 0, or 0x80000000 when the handle is no valid clip.
unsigned int viewClip(const J::Object& object, std::ostream& out);
