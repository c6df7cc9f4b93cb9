// Export rule of dsound: the functions and classes marked DSOUND_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define DSOUND_API __attribute__((visibility("default")))
