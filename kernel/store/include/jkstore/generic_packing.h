// The generic packing of the objects of described classes: the object is walked by the field-descriptor
// parser over its class description, every field written to or read from a typed data stream with the
// generic field operations, pointed-to objects packed once each behind it. The object records and the
// object index pack, unpack and size described objects through these.
#pragma once

#include "jkstore/export.h"
#include "jkstore/jdparser.h"

class DStream;
class JDParserContext;
class JtMetaObject;
class JtStorableBase;

// The walker callbacks that write and read one piece of data.
JKSTORE_API unsigned int genericPackOp(int op, const char* descriptor, const void* data, unsigned int count,
                                       JDParserContext* context);
JKSTORE_API unsigned int genericUnpackOp(int op, const char* descriptor, const void* data, unsigned int count,
                                         JDParserContext* context);

// Writes the object's fields and the objects it points to; 0 or the walk's failure.
JKSTORE_API unsigned int packDescribed(JtMetaObject* meta, const JtStorableBase* object, DStream& stream);
// A new object of the class read from the stream from its position, or null (its failure logged). The
// object has no record; `loadSize` receives the size of its block and of its pointed-to objects.
JKSTORE_API JtStorableBase* unpackDescribed(JtMetaObject* meta, DStream& stream, JDYieldCallback yield,
                                            unsigned int& loadSize);
// The bytes of the object in memory and of the objects it points to.
JKSTORE_API unsigned int describedInstanceSize(JtMetaObject* meta, const JtStorableBase* object);
// The size of an object of the class in memory; `variableSize` tells whether an array takes its count from a
// field (the size is then that of one element), `alignment` receives the class's canonical alignment.
JKSTORE_API unsigned int describedMetaSize(JtMetaObject* meta, bool& variableSize, unsigned int& alignment);
