/*
 * Replaces libjpeg's default reaction to an error, which is to end the process, by a logged
 * message and a jump to the codec's own setjmp.
 */
#include "jpeg_support.h"

#include "codec_log.h"

namespace Image {

namespace {

void exitWithError(j_common_ptr codec) {
  auto* errors = reinterpret_cast<JPEGErrorManager*>(codec->err);
  char message[JMSG_LENGTH_MAX];
  codec->err->format_message(codec, message);
  logCodecError(__FILE__, __LINE__, errors->text, message);
  std::longjmp(errors->jump, 1);
}

void logMessage(j_common_ptr codec) {
  char message[JMSG_LENGTH_MAX];
  codec->err->format_message(codec, message);
  logCodecWarning(__FILE__, __LINE__, message);
}

}  // namespace

void installErrorManager(j_common_ptr codec, JPEGErrorManager& errors, const char* text) {
  // jpeg_std_error fills in every handler, so the two replacements have to follow it.
  codec->err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = exitWithError;
  errors.manager.output_message = logMessage;
  errors.text = text;
}

}  // namespace Image
