// For the tests of the host and its plug-ins: a scripted prompter installed for the test's lifetime, whose
// transcript is kept in memory.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "maxsdk/scripted_prompter.h"

namespace MaxHostTesting {

class ScriptedAnswers {
 public:
  explicit ScriptedAnswers(std::vector<std::string> answers)
      : stream_(open_memstream(&buffer_, &size_)), prompter_(std::move(answers), stream_) {
    MaxHost::setPrompter(&prompter_);
  }
  ~ScriptedAnswers() {
    MaxHost::setPrompter(nullptr);
    fclose(stream_);
    free(buffer_);
  }
  ScriptedAnswers(const ScriptedAnswers&) = delete;
  ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;

  std::string transcript() {
    fflush(stream_);
    return std::string(buffer_, size_);
  }
  size_t remaining() const { return prompter_.remaining(); }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
  MaxHost::ScriptedPrompter prompter_;
};

}  // namespace MaxHostTesting
