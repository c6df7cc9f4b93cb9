// Export rule of JTandLGeneric: classes marked JTANDL_API are visible outside the library; everything else
// stays hidden.
#pragma once

#define JTANDL_API __attribute__((visibility("default")))
