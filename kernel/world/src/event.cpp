/*
 * Defines the empty destructor of JtEvent outside its class definition.
 */
#include "jkworld/event.h"

JtEvent::~JtEvent() {}
