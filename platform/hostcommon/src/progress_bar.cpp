/*
 * Draws the whole line anew after a carriage return at each start and update, flushing so that it
 * appears at once.
 */
#include "hostcommon/progress_bar.h"

namespace HostCommon {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

void ProgressBar::start(const std::string& title) {
  title_ = title;
  percent_ = 0;
  draw();
}

void ProgressBar::update(int percent) {
  percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  draw();
}

void ProgressBar::end() {
  if (shown_) fputc('\n', output_);
  shown_ = false;
  fflush(output_);
}

void ProgressBar::draw() {
  // Rounded down: 50% fills 20 cells and 99% fills 39, so the bar is full only at 100%.
  const int filled = percent_ * kBarWidth / 100;
  fprintf(output_, "\r%s [%s%s] %3d%%", title_.c_str(), std::string(filled, '#').c_str(),
          std::string(kBarWidth - filled, '.').c_str(), percent_);
  fflush(output_);
  shown_ = true;
}

}  // namespace HostCommon
