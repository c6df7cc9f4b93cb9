// The data shell's "audit": how many stored objects each class has and how much memory they take when
// resident, for the whole store or one class; and for one zone, the clumps that the world would load.
#pragma once

#include "jds/command.h"

class JtOIDRefBase;

void auditCommand(const JDSCommand& command);
// Audits the objects of one class into size and count. The header line shows the display name (none for
// an internal class), with its superclass unless hidden; a summary gives one line for a named class with
// objects.
void auditClass(const JtOIDRefBase& meta, const char* displayName, bool superclassHidden, bool summaryOnly,
                unsigned int& size, unsigned int& count);
// The bytes of the object's memory image: its fields as its class lays them out and the blocks that its
// pointers reach. An object that cannot be made resident counts 0, with an error in the log.
unsigned int auditObjectSize(const JtOIDRefBase& object, bool verbose, bool summaryOnly);
// Builds the clumps of the zone's scope, unstored, and shows what each would load; refused on a mastered
// database.
void auditClumpsForZone(const JDSCommand& command);
