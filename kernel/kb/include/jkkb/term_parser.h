// The parser of knowledge-base term texts ('speed * 2 + offset', 'max(a, b) -> c'). It reads an expression
// into a term's class description, entering each variable as a field, each operator or function as a method
// and each literal as a constant, and builds the term code: the expression tree as a flat sequence of 16-bit
// words. Every parse keeps its own state, so parses never interfere.
//
// Term code: a variable node is 1, f (f the 1-based field number); a constant node is 3, p (p the constant's
// pool index); an application node is 2, m, 0, n, then n offsets, then the n argument nodes (m the 1-based
// method number; offset k the distance in words from the first argument node to argument node k).
#pragma once

#include <cstdint>

#include "jkkb/export.h"
#include "jutils/vector.h"

class CONSTANT_info;
class JavaClass;

class JKKB_API KBTermParser {
 public:
  // Results of parse besides 0.
  static constexpr unsigned int kSyntaxError = 1;
  static constexpr unsigned int kStackOverflow = 2;
  // The most words a term code holds.
  static constexpr uint32_t kMaxCodeWords = 0xFFFF;
  // The deepest the parser's stack of states may grow.
  static constexpr uint32_t kMaxDepth = 10000;

  explicit KBTermParser(JavaClass& term);
  ~KBTermParser();
  KBTermParser(const KBTermParser&) = delete;
  KBTermParser& operator=(const KBTermParser&) = delete;

  // Parses the text into the term: 0 on success. On failure logs the warning "Syntax Error: <text>" in
  // category "database" and returns kSyntaxError or kStackOverflow. What was entered before the failure stays
  // in the term; the code then holds the leading complete expression when the failure came after one
  // ('a b' leaves the code of 'a'), else there is none. An expression whose code would pass kMaxCodeWords,
  // or whose numbers do not fit a word, is a syntax error.
  unsigned int parse(const char* text);

  // The code of the last parse, or null; the parser keeps ownership.
  const Utils::Vector<unsigned short>* code() const { return code_; }
  // Hands the code to the caller, who then owns it; the parser keeps none.
  Utils::Vector<unsigned short>* takeCode();
  // "syntax error" or "parser stack overflow" after a failed parse; null otherwise.
  const char* message() const { return message_; }

  // The pool entries the parses entered as constants. The code refers to them by pool index alone, so
  // whoever keeps the code must keep a count on each, or consolidating the term drops them from its pool:
  // the parser holds one count per entry until they are taken, and gives back those not taken.
  Utils::Vector<CONSTANT_info*> takeConstants();

 private:
  JavaClass& term_;
  Utils::Vector<unsigned short>* code_;
  const char* message_;
  Utils::Vector<CONSTANT_info*> constants_;
};
