/*
 * Turns status codes into readable text and supplies the search, slicing, lowercasing and removal
 * operations of the string types. Error printing goes through errorString, which joins the fixed
 * text of the code with the optional description. Positions count from zero, and a failed search
 * gives -1.
 */
#include <stdio.h>

#include <algorithm>
#include <cctype>

#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/MStringArray.h"

namespace {

const char* codeText(MStatus::MStatusCode code) {
  switch (code) {
    case MStatus::kSuccess: return "(kSuccess): No error";
    case MStatus::kFailure: return "(kFailure): Unexpected Internal Failure";
    case MStatus::kInsufficientMemory: return "(kInsufficientMemory): Insufficient memory";
    case MStatus::kInvalidParameter: return "(kInvalidParameter): Object is incompatible with this method";
    case MStatus::kLicenseFailure: return "(kLicenseFailure): Licensing failure";
    case MStatus::kUnknownParameter: return "(kUnknownParameter): Unknown parameter";
    case MStatus::kNotImplemented: return "(kNotImplemented): Not implemented";
    case MStatus::kNotFound: return "(kNotFound): Not found";
    case MStatus::kEndOfFile: return "(kEndOfFile): End of file";
  }
  // Reached when the value matches none of the cases, so callers get printable text for it too.
  return "(unknown status)";
}

}  // namespace

MString MStatus::errorString() const {
  std::string text = codeText(code_);
  // With the description "hip", kNotFound reads "(kNotFound): Not found (hip)".
  if (!description_.empty()) text += " (" + description_ + ")";
  return MString(text);
}

void MStatus::perror(const char* text) const {
  fprintf(stderr, "%s: %s\n", text ? text : "", errorString().asChar());
  fflush(stderr);
}

void MStatus::perror(const MString& text) const { perror(text.asChar()); }

int MString::index(char c) const {
  const size_t at = text_.find(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int MString::rindex(char c) const {
  const size_t at = text_.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

MString MString::substring(int start, int end) const {
  const int first = std::max(start, 0);
  // The end is inclusive and both ends are clamped: (1, 3) of "hello" gives "ell", and (-2, 99)
  // gives all of it. Empty text makes last -1, which the next check catches.
  const int last = std::min(end, static_cast<int>(text_.size()) - 1);
  if (last < first) return MString();
  return MString(text_.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
}

MString MString::toLowerCase() const {
  std::string lowered = text_;
  // tolower is undefined for negative values other than EOF, so bytes above 127 must pass through
  // unsigned char.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return MString(lowered);
}

MStatus MStringArray::remove(unsigned int index) {
  if (index >= items_.size()) return MStatus::kInvalidParameter;
  items_.erase(items_.begin() + index);
  return MStatus::kSuccess;
}
