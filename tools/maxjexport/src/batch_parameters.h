// The batch parameters of an export: the scene's user-defined file properties, read by name as text, bool
// words, numbers and ';' lists.
#pragma once

#include "jutils/string.h"
#include "jutils/vector.h"
#include "maxsdk/interface.h"

// 0 and the text when the property is there, -1 when it is absent, -2 (after the warning "Batch parameter
// '%s' is not a string") when its value is no text.
int getBatchString(Interface* host, const char* name, Utils::String& value);
// As getBatchString; the value is set only on 0.
int getBatchBool(Interface* host, const char* name, bool& value);
int getBatchFloat(Interface* host, const char* name, float& value);
// Appends the non-empty items of the text split at ';'; the codes of getBatchString.
int getBatchList(Interface* host, const char* name, Utils::Vector<Utils::String>& items);

// True for "yes", "y", "true", "t" and "1" in any case.
bool isTrueWord(const char* text);
