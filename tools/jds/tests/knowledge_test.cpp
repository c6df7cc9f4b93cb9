// How the value texts of "let" and "property" read.
#include <gtest/gtest.h>

#include "jds/knowledge_commands.h"

namespace {

// Checks valueTextKind against a table of texts. A number needs a leading digit after at most one
// minus. Once a point follows the digits, trailing junk or an exponent without digits is
// malformed, whereas "12abc", having no point, is plain text.
TEST(ValueTextTest, DigitsPointsAndExponentsDecideTheKind) {
  const struct {
    const char* text;
    ValueTextKind kind;
  } cases[] = {
      {"12", ValueTextKind::kInteger},        {"-7", ValueTextKind::kInteger},
      {"5.000000", ValueTextKind::kFloat},    {"12.", ValueTextKind::kFloat},
      {"-0.25", ValueTextKind::kFloat},       {"1.5e3", ValueTextKind::kFloat},
      {"1.5E-3", ValueTextKind::kFloat},      {"2.e+10", ValueTextKind::kFloat},
      {"1.5mm", ValueTextKind::kMalformed},   {"1.5e", ValueTextKind::kMalformed},
      {"1.5e+", ValueTextKind::kMalformed},   {"1.2.3", ValueTextKind::kMalformed},
      {"1.5e3x", ValueTextKind::kMalformed},  {"12abc", ValueTextKind::kText},
      {".5", ValueTextKind::kText},           {"-", ValueTextKind::kText},
      {"", ValueTextKind::kText},             {"Tiger", ValueTextKind::kText},
      {"--1", ValueTextKind::kText},          {"x y", ValueTextKind::kText},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch, and the quotes keep the empty text
  // visible in the message.
  for (const auto& c : cases) EXPECT_EQ(valueTextKind(c.text), c.kind) << '"' << c.text << '"';
}

}  // namespace
