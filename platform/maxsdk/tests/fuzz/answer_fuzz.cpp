// Parses arbitrary bytes as the lines of an answers file: each line as a button, a dialog action and an
// open-file answer, which must be taken or refused without a fault; a dialog action's control and text come
// from the line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "maxsdk/prompter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  MaxHost::MessageBoxRequest request;
  request.buttons = {IDYES, IDNO, IDCANCEL};
  for (std::string line; std::getline(lines, line);) {
    MaxHost::parseButton(line, request);
    const std::optional<MaxHost::DialogAction> action = MaxHost::parseDialogAction(line);
    if (action && action->text.size() > line.size()) __builtin_trap();
    MaxHost::parseOpenFileAnswer(line);
  }
  return 0;
}
