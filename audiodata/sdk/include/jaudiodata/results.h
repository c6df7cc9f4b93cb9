// The result codes of the audio-data components and the name of the component library that holds them.
// Every failure is one of these codes; nothing is logged.
#pragma once

#include "jcom/unknown.h"

namespace AudioData {

// The component library to name when creating the audio-data components.
constexpr const char kLibraryName[] = "jaudiodata";

constexpr Com::Result kUnknownFileType = static_cast<Com::Result>(0x80040d01u);
constexpr Com::Result kUnknownCodeType = static_cast<Com::Result>(0x80040d02u);
constexpr Com::Result kNoCodecReadsFormat = static_cast<Com::Result>(0x80040d04u);
constexpr Com::Result kFormatsConflict = static_cast<Com::Result>(0x80040d09u);
constexpr Com::Result kNoCodecConverts = static_cast<Com::Result>(0x80040d0bu);
constexpr Com::Result kWrongState = static_cast<Com::Result>(0x80040d0du);
constexpr Com::Result kOtherLocationKind = static_cast<Com::Result>(0x80040d0eu);
constexpr Com::Result kOutOfBounds = static_cast<Com::Result>(0x80040d0fu);
constexpr Com::Result kConverterNotOpen = static_cast<Com::Result>(0x80040d10u);

constexpr Com::Result kFailure = static_cast<Com::Result>(0x80000000u);
constexpr Com::Result kNotImplemented = static_cast<Com::Result>(0x80000001u);
constexpr Com::Result kInvalidArgument = static_cast<Com::Result>(0x80000003u);

constexpr Com::Result kFileNotFound = static_cast<Com::Result>(0x80040001u);
constexpr Com::Result kFileReadError = static_cast<Com::Result>(0x80040002u);
constexpr Com::Result kFileWriteError = static_cast<Com::Result>(0x80040003u);

}  // namespace AudioData
