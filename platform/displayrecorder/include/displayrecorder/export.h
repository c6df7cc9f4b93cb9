// Export rule of displayrecorder: classes and functions marked DISPLAYRECORDER_API are visible outside the
// library; everything else stays hidden.
#pragma once

#define DISPLAYRECORDER_API __attribute__((visibility("default")))
