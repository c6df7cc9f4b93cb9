// What the world library sets up when it loads and takes down when it unloads, in a fixed order: the store's
// container instances it uses, its log categories, the list of active path seeds, the world singleton and
// the registrations of its classes. The library records each step, so that a test can read the order of the
// load and hear the steps of the unload as they happen.
#pragma once

#include <string>
#include <vector>

#include "jkworld/export.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JtActivePathSeed;

// The log category "world", shared by the library's messages.
JKWORLD_API int jtWorldLogCategory();

// The units of the library that keep a "sound" category of their own.
enum class JtSoundUnit { kSoundInstances, kSimpleSounds, kSoundCache };
JKWORLD_API int jtSoundLogCategory(JtSoundUnit unit);

// The live path seeds of the library, in order of creation.
JKWORLD_API Utils::Vector<JtActivePathSeed*>& jtActivePathSeeds();

// A step of the library's start-up ("+kind name") or shut-down ("-kind name").
enum class JtWorldLibraryEvent { kMade, kUnmade };
JKWORLD_API void jtWorldLibraryEvent(JtWorldLibraryEvent event, const char* kind, const String& name);

// The steps recorded so far, the load's first.
JKWORLD_API const std::vector<std::string>& jtWorldLibraryRecord();
// Told of every step recorded from now on, also while the process exits; null for none.
typedef void (*JtWorldLibraryObserver)(const char* step);
JKWORLD_API void jtWorldLibraryObserver(JtWorldLibraryObserver observer);
