// What one walk of the field-descriptor parser works on: the typed data stream that objects are packed into
// or unpacked from, whether the walk packs or unpacks, and the parser that is walking now.
#pragma once

#include "jkstore/export.h"

class DStream;
class JDParser;

class JKSTORE_API JDParserContext {
 public:
  // Makes and owns a new stream.
  JDParserContext();
  // Uses the stream given, which must outlive the context.
  explicit JDParserContext(DStream& stream);
  JDParserContext(const JDParserContext&) = delete;
  JDParserContext& operator=(const JDParserContext&) = delete;
  virtual ~JDParserContext();

  DStream& ds() const { return *ds_; }
  // The parser that walks now: the most recently constructed one that is still alive.
  JDParser* parser() const { return parser_; }
  void parser(JDParser* parser) { parser_ = parser; }
  // True (the default) when objects are written to the stream, false when they are read from it.
  bool packing() const { return packing_; }
  void packing(bool packing) { packing_ = packing; }

 private:
  bool ownsStream_;
  DStream* ds_;
  JDParser* parser_;
  bool packing_;
};
