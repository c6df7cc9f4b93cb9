// The result of an API call: a code (0 success) and the text that describes a failure.
#pragma once

#include <string>

#include "mayaapi/MString.h"
#include "mayaapi/export.h"

class MAYAAPI_API MStatus {
 public:
  enum MStatusCode {
    kSuccess = 0,
    kFailure = 1,
    kInsufficientMemory,
    kInvalidParameter,
    kLicenseFailure,
    kUnknownParameter,
    kNotImplemented,
    kNotFound,
    kEndOfFile
  };

  MStatus() = default;
  MStatus(MStatusCode code) : code_(code) {}
  // A failure with the text that says why.
  MStatus(MStatusCode code, const std::string& description) : code_(code), description_(description) {}

  bool error() const { return code_ != kSuccess; }
  operator bool() const { return code_ == kSuccess; }
  bool operator==(const MStatus& other) const { return code_ == other.code_; }
  bool operator!=(const MStatus& other) const { return code_ != other.code_; }
  MStatusCode statusCode() const { return code_; }
  MString errorString() const;
  // Writes "<text>: <error string>" and a line end to the standard error stream.
  void perror(const char* text) const;
  void perror(const MString& text) const;

 private:
  MStatusCode code_ = kSuccess;
  std::string description_;
};
