// A growable array of node handles, as the function sets fill it.
#pragma once

#include "mayaapi/MArray.h"
#include "mayaapi/MObject.h"

class MObjectArray : public MArray<MObject> {};
