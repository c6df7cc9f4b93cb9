/*
 * Sets up a parse's state and at the end deletes only a stream it created itself, not the
 * caller's.
 */
#include "jkstore/jdparser_context.h"

#include "jkstore/dstream.h"

JDParserContext::JDParserContext() : ownsStream_(true), ds_(new DStream), parser_(nullptr), packing_(true) {}

JDParserContext::JDParserContext(DStream& stream)
    : ownsStream_(false), ds_(&stream), parser_(nullptr), packing_(true) {}

JDParserContext::~JDParserContext() {
  if (ownsStream_) delete ds_;
}
