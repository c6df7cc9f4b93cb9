/*
 * Gives the virtual destructor of messages its one out-of-line definition.
 */
#include "jkflow/message.h"

JtMessage::~JtMessage() = default;
