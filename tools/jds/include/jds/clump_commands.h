// The data shell's views of a mastered database's clumps: every stored clump, the clump of one zone or of a
// crossing between two, and the crossings that the loaded clump trees know.
#pragma once

#include "jkstore/oid_ref.h"

class JtClump;
class JtKBSlice;

void showClumps(bool verbose);
// The zone's own clump without a from-zone, else the clump of the crossing from that zone into it.
void showClump(const char* zoneName, const char* fromZoneName, bool verbose);
void showClumpTree();
// The clump's header, span and (verbose) its assets, then its knowledge slice.
void printClump(JtOIDRef<JtClump> clump, bool verbose);
void printKnowledgeSlice(const JtOIDRef<JtKBSlice>& slice, bool verbose);
