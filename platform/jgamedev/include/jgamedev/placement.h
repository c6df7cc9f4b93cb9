// Game placements: ".jgp" files (see formats.md) that place entity instances of a type on a group; the
// placement component reads them into a database's knowledge base. Operations are listed in their numbered
// order (see tool_interfaces.h).
#pragma once

#include "jcom/unknown.h"
#include "jgamedev/schema.h"
#include "jgamedev/tool_interfaces.h"
#include "jnet/stream.h"
#include "jserver/database.h"

namespace GameDev {

class Placement : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xF2320E41, 0xA4F5, 0x46E3, {0x87, 0x83, 0x35, 0x0E, 0xAC, 0x99, 0xAE, 0x89}};

  // 6: places the stream's instances in the database (an empty handle: the first one open for writing),
  // reporting to the listener (which may be null). Types come from `schema` when given, else from the schemas
  // read in this process and those stored in the open databases. 0, or a failure when the stream could not
  // be read.
  virtual Com::Result read(Net::ReadStream* stream, Schema* schema, const J::Database& database,
                           J::PlacementReaderListenerEd* listener) = 0;
};

}  // namespace GameDev
