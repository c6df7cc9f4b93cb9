/*
 * Names a packet by its run-time type, so derived classes need no override.
 */
#include "jkflow/queue_packet.h"

#include <typeinfo>

#include "jkstore/class_registrar.h"

JtQueuePacket::~JtQueuePacket() = default;

String JtQueuePacket::className() const { return persistentName(typeid(*this)); }
