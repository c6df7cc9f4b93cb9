// The syntax of a node's user-defined properties: lines of "key = value" or "key: value", comment lines, ignore
// blocks, and "file" lines that read the lines of a property text file in their place. A node text of one line
// without a separator names a property text file that holds the node's lines.
#pragma once

#include "jutils/string.h"
#include "jutils/vector.h"

struct UDPPair {
  Utils::String key;
  Utils::String value;

  bool operator==(const UDPPair& other) const { return key == other.key && value == other.value; }
};

typedef Utils::Vector<UDPPair> UDPPairs;

// Appends the pairs of the node's text, in reading order; bad lines are skipped, files that cannot be read
// are logged.
void parseNodeProperties(const char* nodeName, const char* text, UDPPairs& pairs);
