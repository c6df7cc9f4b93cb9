/*
 * Keeps a term as a flat array of 16-bit words next to a pool of constants, with variable names
 * held as fields and the names of applications as methods. Parsing or internValue produces the
 * code, let appends a constant and notes its position for a variable, and the value methods read
 * constants back by position. consolidateExtra and realizeExtra write the code to the byte image
 * and read it back. The term also holds a reference to each pool entry its code uses, so these
 * must be renewed whenever the code is replaced.
 */
#include "jkkb/kb_term.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "jkkb/kb_classes.h"
#include "jkkb/term_parser.h"
#include "jkstore/field_info.h"
#include "jutils/log.h"

JT_DEFINE_STORABLE(JtKBTerm)

namespace {

// The kind is the first word of a node. A variable has a field number after it and a constant a
// pool index, two words in all. An application has four words, with the method number second and
// the argument count fourth, then one word per argument that the walk skips, and then the argument
// nodes. Field and method numbers start at 1.
constexpr unsigned short kVariableNode = 1;
constexpr unsigned short kApplicationNode = 2;
constexpr unsigned short kConstantNode = 3;
constexpr unsigned int kLargestWord = 0xFFFF;

// Visits the node that starts at `start` and then its arguments, each before its own arguments, with its
// depth below the node (0 for the node itself); gives the position behind the node. A word that starts no
// node, or a node that runs past the end of the code, ends the walk where it stands.
template <class Visit>
uint32_t walkNode(const unsigned short* words, uint32_t count, uint32_t start, Visit visit) {
  // One entry for each application still open, counting the arguments not yet finished, so its
  // size is the depth. For f(g(X), 5) it holds 2 after f and 2, 1 after g. X finishes g and with
  // it the first argument of f, leaving 1, so 5 is visited at depth 1.
  std::vector<uint32_t> argumentsLeft;
  uint32_t at = start;
  do {
    if (count < 2 || at > count - 2) break;
    const unsigned short kind = words[at];
    const uint32_t depth = static_cast<uint32_t>(argumentsLeft.size());
    if (kind == kVariableNode || kind == kConstantNode) {
      visit(at, depth);
      at += 2;
    } else if (kind == kApplicationNode) {
      if (at > count - 4 || words[at + 3] > count - 4 - at) break;
      const uint32_t arguments = words[at + 3];
      visit(at, depth);
      at += 4 + arguments;
      if (arguments > 0) {
        argumentsLeft.push_back(arguments);
        // Goes to the loop's own test and skips the countdown: an application counts as a finished
        // argument only when its last argument is done. One without arguments is finished at once
        // and does not come here.
        continue;
      }
    } else {
      break;
    }
    while (!argumentsLeft.empty() && --argumentsLeft.back() == 0) argumentsLeft.pop_back();
  } while (!argumentsLeft.empty());
  return at;
}

// Float and double constants read as integers: truncated toward zero, held to the 32-bit range (NaN is 0).
int truncateToInt(double value) {
  // NaN fails both comparisons below and would reach the cast. Casting NaN or a value outside the
  // int range is undefined in C++, so these cases are settled first.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(value);
}

unsigned int bigEndianU2(const unsigned char* p) { return (static_cast<unsigned int>(p[0]) << 8) | p[1]; }

void appendU2(String& image, unsigned int word) {
  image += static_cast<char>((word >> 8) & 0xFF);
  image += static_cast<char>(word & 0xFF);
}

// The numeric value of a number entry, for the float and double conversions.
bool numberOf(const CONSTANT_info* entry, double& number) {
  // A null entry takes tag 0 and ends in the default branch, which leaves number untouched.
  switch (entry ? entry->tag() : 0) {
    case CONSTANT_info::kInteger:
      number = static_cast<const CONSTANT_Integer_info*>(entry)->value();
      return true;
    case CONSTANT_info::kFloat:
      number = static_cast<const CONSTANT_Float_info*>(entry)->value();
      return true;
    case CONSTANT_info::kLong:
      number = static_cast<const CONSTANT_Long_info*>(entry)->value().asDouble();
      return true;
    case CONSTANT_info::kDouble:
      number = static_cast<const CONSTANT_Double_info*>(entry)->value();
      return true;
    default:
      return false;
  }
}

}  // namespace

JtKBTerm::JtKBTerm() : terms_(nullptr), bindings_(nullptr) { init(); }

JtKBTerm::JtKBTerm(const char* text) : JtKBTerm() {
  KBTermParser parser(*this);
  const unsigned int result = parser.parse(text);
  // The term takes over the parser's code even after a failed parse, but only a successful one is
  // consolidated into the image.
  terms(parser.takeCode());
  if (result == 0) consolidate();
}

JtKBTerm::JtKBTerm(JtRegBlank* blank) : JavaClass(blank), terms_(nullptr), bindings_(nullptr) {}

JtKBTerm::JtKBTerm(const JtKBTerm& other) : JavaClass(other), terms_(nullptr), bindings_(nullptr) {
  copyCode(other);
}

JtKBTerm& JtKBTerm::operator=(const JtKBTerm& other) {
  // copyCode deletes this term's code before it reads the other's, so assigning a term to itself
  // must stop here.
  if (this == &other) return *this;
  JavaClass::operator=(other);
  copyCode(other);
  return *this;
}

JtKBTerm::~JtKBTerm() {
  delete terms_;
  delete bindings_;
  releaseConstants();
}

void JtKBTerm::init() {
  terms_ = nullptr;
  bindings_ = nullptr;
  buildBlank();
}

void JtKBTerm::copyCode(const JtKBTerm& other) {
  delete terms_;
  delete bindings_;
  terms_ = other.terms_ ? new Utils::Vector<unsigned short>(*other.terms_) : nullptr;
  bindings_ = other.bindings_ ? new Utils::Vector<unsigned short>(*other.bindings_) : nullptr;
  // The other term's entries are counted before the old ones are released, so an entry held by
  // both terms does not lose its last reference in between. Code and bindings are copied, while
  // pool entries are shared.
  for (uint32_t i = 0; i < other.constants_.count(); ++i) other.constants_[i]->incRef();
  releaseConstants();
  constants_.add(other.constants_.data(), other.constants_.count());
}

JtKBTerm* JtKBTerm::clone(JtKBTerm* into) const {
  if (!into) into = new JtKBTerm;
  JavaClass::clone(into);
  return into;
}

// Takes ownership of the vector. Passing the vector already in place is allowed: it is kept, and
// the held constants are collected again from its present words.
void JtKBTerm::terms(Utils::Vector<unsigned short>* code) {
  if (code != terms_) delete terms_;
  terms_ = code;
  holdCodeConstants();
}

unsigned int JtKBTerm::internVariable(const char* name) {
  if (!name) name = "";
  for (unsigned int i = 0; i < fieldsCount(); ++i) {
    const FieldInfo* present = field(i);
    // Numbers start at 1, as _let and the variable nodes expect. A known name gives its old
    // number, so one name stands for one variable.
    if (present && present->nameText() == name) return i + 1;
  }
  return intern(new FieldInfo(this, name, "I")) + 1;
}

unsigned int JtKBTerm::internValue(int value) { return appendConstant(new CONSTANT_Integer_info(this, value)); }

unsigned int JtKBTerm::internValue(const char* value) {
  return appendConstant(new CONSTANT_Utf8_info(this, String(value ? value : "")));
}

unsigned int JtKBTerm::internValue(float value) { return appendConstant(new CONSTANT_Float_info(this, value)); }

// Doubles are kept with float precision: after let(v, 0.1), valueAsDouble gives about
// 0.1000000015.
unsigned int JtKBTerm::internValue(double value) { return internValue(static_cast<float>(value)); }

unsigned int JtKBTerm::appendConstant(CONSTANT_info* entry) {
  // Tested before intern, so a full code array adds no entry to the pool. The result is otherwise
  // the index of the node's first word: with 4 words present, the new node takes words 4 and 5 and
  // the result is 4.
  if (terms_ && terms_->count() + 2 > kMaxCodeWords) {
    entry->purge();
    return kNoPosition;
  }
  const unsigned int index = intern(entry);
  // The index has to fit into one 16-bit word of the code.
  if (index > kLargestWord) {
    entry->purge();
    return kNoPosition;
  }
  if (!terms_) terms_ = new Utils::Vector<unsigned short>;
  const unsigned int position = terms_->count();
  terms_->add(kConstantNode);
  terms_->add(static_cast<unsigned short>(index));
  // No incRef here, unlike in holdCodeConstants: the reference from creating the entry is the one
  // that releaseConstants purges later.
  constants_.add(entry);
  return position;
}

void JtKBTerm::_let(unsigned int v, unsigned int position) {
  if (v == 0) return;
  // The vector grows up to v and the gaps are filled with 0: _let(3, 8) on a term without bindings
  // gives 0, 0, 8. varRef reads a gap as 0, the same answer it gives for an unknown name.
  if (!bindings_) bindings_ = new Utils::Vector<unsigned short>;
  while (bindings_->count() < v) bindings_->add(0);
  (*bindings_)[v - 1] = static_cast<unsigned short>(position & kLargestWord);
}

void JtKBTerm::let(unsigned int v, int value) {
  if (v == 0) return;
  // Each call appends a new node and moves the binding to it, so binding a variable again
  // lengthens the code and leaves the old constant in it. If no room is left, the earlier binding
  // stands.
  const unsigned int position = internValue(value);
  if (position != kNoPosition) _let(v, position);
  consolidate();
}

void JtKBTerm::let(unsigned int v, const char* value) {
  if (v == 0) return;
  const unsigned int position = internValue(value);
  if (position != kNoPosition) _let(v, position);
  consolidate();
}

void JtKBTerm::let(unsigned int v, double value) {
  if (v == 0) return;
  const unsigned int position = internValue(value);
  if (position != kNoPosition) _let(v, position);
  consolidate();
}

unsigned int JtKBTerm::varRef(const char* name) const {
  if (!name || !bindings_) return 0;
  for (unsigned int i = 0; i < fieldsCount(); ++i) {
    const FieldInfo* present = field(i);
    if (!present || present->nameText() != name) continue;
    return i < bindings_->count() ? (*bindings_)[i] : 0;
  }
  return 0;
}

CONSTANT_info* JtKBTerm::value(unsigned int position) const {
  // The count is tested first because count - 2 would wrap round for a shorter array. The position
  // must be the first word of a node, since only that word is compared with the constant kind.
  if (!terms_ || terms_->count() < 2 || position > terms_->count() - 2) return nullptr;
  if ((*terms_)[position] != kConstantNode) return nullptr;
  return poolDemand((*terms_)[position + 1]);
}

int JtKBTerm::valueAsInt(unsigned int position) const {
  const CONSTANT_info* entry = value(position);
  switch (entry ? entry->tag() : 0) {
    case CONSTANT_info::kInteger:
      return static_cast<const CONSTANT_Integer_info*>(entry)->value();
    case CONSTANT_info::kFloat:
      return truncateToInt(static_cast<const CONSTANT_Float_info*>(entry)->value());
    case CONSTANT_info::kLong:
      // Keeps the low 32 bits and does not hold the value to the range, unlike the float and
      // double cases: 4294967301 gives 5.
      return static_cast<int>(static_cast<const CONSTANT_Long_info*>(entry)->value().lo());
    case CONSTANT_info::kDouble:
      return truncateToInt(static_cast<const CONSTANT_Double_info*>(entry)->value());
    default:
      return 0;
  }
}

float JtKBTerm::valueAsFloat(unsigned int position) const {
  double number = 0.0;
  return numberOf(value(position), number) ? static_cast<float>(number) : 0.0f;
}

double JtKBTerm::valueAsDouble(unsigned int position) const {
  double number = 0.0;
  return numberOf(value(position), number) ? number : 0.0;
}

bool JtKBTerm::equalValue(const JtKBTerm* other, unsigned int position, unsigned int otherPosition) const {
  const CONSTANT_info* mine = value(position);
  const CONSTANT_info* theirs = other ? other->value(otherPosition) : nullptr;
  // Also true when neither position holds a constant. Different tags are unequal below even for
  // the same number, so integer 1 does not equal float 1.0.
  if (mine == theirs) return true;
  if (!mine || !theirs || mine->tag() != theirs->tag()) return false;
  switch (mine->tag()) {
    case CONSTANT_info::kUtf8:
    case CONSTANT_info::kString:
      return mine->asString() == theirs->asString();
    case CONSTANT_info::kInteger:
      return static_cast<const CONSTANT_Integer_info*>(mine)->value() ==
             static_cast<const CONSTANT_Integer_info*>(theirs)->value();
    case CONSTANT_info::kFloat:
      return static_cast<const CONSTANT_Float_info*>(mine)->value() ==
             static_cast<const CONSTANT_Float_info*>(theirs)->value();
    case CONSTANT_info::kLong: {
      const LongLong& a = static_cast<const CONSTANT_Long_info*>(mine)->value();
      const LongLong& b = static_cast<const CONSTANT_Long_info*>(theirs)->value();
      return a.lo() == b.lo() && a.hi() == b.hi();
    }
    case CONSTANT_info::kDouble:
      return static_cast<const CONSTANT_Double_info*>(mine)->value() ==
             static_cast<const CONSTANT_Double_info*>(theirs)->value();
    default:
      return false;
  }
}

String JtKBTerm::asString() const {
  String text;
  if (!terms_) return text;
  uint32_t lastDepth = 0;
  // The walk covers only the first node and its arguments, so constants that let appended behind
  // the term are not printed. Brackets come from the change in depth: in f(g(X), 5), the step from
  // X at depth 2 to 5 at depth 1 writes ")" and then ", ".
  walkNode(terms_->data(), terms_->count(), 0, [&](uint32_t at, uint32_t depth) {
    if (depth == lastDepth) {
      // The outermost node also meets lastDepth at 0 and must not get a comma before it.
      if (depth != 0) text += ", ";
    } else if (depth > lastDepth) {
      for (uint32_t d = lastDepth; d < depth; ++d) text += "(";
    } else {
      for (uint32_t d = depth; d < lastDepth; ++d) text += ")";
      text += ", ";
    }
    lastDepth = depth;
    const unsigned short kind = (*terms_)[at];
    const unsigned int number = (*terms_)[at + 1];
    if (kind == kConstantNode) {
      const CONSTANT_info* entry = poolDemand(number);
      if (entry) text += entry->asString();
    } else {
      // Numbers start at 1 and the tables at 0; number 0 names nothing and prints nothing.
      const FieldInfo* feature = number == 0 ? nullptr : kind == kVariableNode ? field(number - 1) : method(number - 1);
      if (feature) text += feature->nameText();
    }
  });
  // Closes the brackets still open when the last node lies below the outermost one.
  for (uint32_t d = 0; d < lastDepth; ++d) text += ")";
  return text;
}

// Writes the word count and then the words, high byte first: the code 3, 7 becomes 00 02 00 03 00
// 07. Bindings are not written, so a term read back by realizeExtra has none.
void JtKBTerm::consolidateExtra(String& image) {
  const uint32_t count = terms_ ? terms_->count() : 0;
  appendU2(image, count);
  for (uint32_t i = 0; i < count; ++i) appendU2(image, (*terms_)[i]);
}

unsigned int JtKBTerm::realizeExtra(const unsigned char* position) {
  delete terms_;
  terms_ = nullptr;
  delete bindings_;
  bindings_ = nullptr;
  const unsigned char* end = data() + dataSize();
  // The position is compared with the end before the subtraction, which would otherwise turn a
  // negative distance into a huge size.
  const size_t available = position && position <= end ? static_cast<size_t>(end - position) : 0;
  unsigned int result = 0;
  if (available >= 2) {
    const unsigned int count = bigEndianU2(position);
    // With 6 bytes available, 4 remain after the count, enough for 2 words; a count of 3 needs 6
    // and is reported as corrupt. Fewer than 2 bytes in all mean a term without code, which is no
    // error.
    if (available - 2 < 2u * count) {
      Utils::Log::theLog()->print(Utils::MessageClass::Error, kKBLogCategory, -3, __FILE__, __LINE__,
                                  "realizeExtra; term code truncated");
      result = kCorrupt;
    } else if (count > 0) {
      terms_ = new Utils::Vector<unsigned short>;
      for (unsigned int i = 0; i < count; ++i) terms_->add(static_cast<unsigned short>(bigEndianU2(position + 2 + 2 * i)));
    }
  }
  // Runs after a failure too, so the references held for the old code are given up with it.
  holdCodeConstants();
  return result;
}

void JtKBTerm::holdCodeConstants() {
  Utils::Vector<CONSTANT_info*> held;
  if (terms_) {
    const unsigned short* words = terms_->data();
    const uint32_t count = terms_->count();
    // The code can hold several nodes in a row, such as a parsed term followed by constants from
    // let, so the walk starts again behind each one.
    for (uint32_t at = 0; at < count;) {
      const uint32_t next = walkNode(words, count, at, [&](uint32_t node, uint32_t) {
        if (words[node] != kConstantNode) return;
        CONSTANT_info* entry = poolDemand(words[node + 1]);
        if (!entry) return;
        entry->incRef();
        held.add(entry);
      });
      // walkNode gives back its start when no node can be read there; without this test the loop
      // would not end.
      if (next == at) break;
      at = next;
    }
  }
  // Released only after the new entries were counted, so one used by both the old and the new code
  // stays alive.
  releaseConstants();
  constants_ = held;
}

void JtKBTerm::releaseConstants() {
  for (uint32_t i = 0; i < constants_.count(); ++i) constants_[i]->purge();
  constants_.clear();
}

// The term is new and has no code, so its single constant node lies at position 0.
JtKBTermValue::JtKBTermValue(int value) {
  internValue(value);
  consolidate();
}

// Values above 2147483647 come back negative from valueAsInt: 4294967295 is read as -1.
JtKBTermValue::JtKBTermValue(unsigned int value) : JtKBTermValue(static_cast<int>(value)) {}

JtKBTermValue::JtKBTermValue(float value) {
  internValue(value);
  consolidate();
}

JtKBTermValue::JtKBTermValue(double value) : JtKBTermValue(static_cast<float>(value)) {}

JtKBTermValue::JtKBTermValue(const char* value) {
  internValue(value);
  consolidate();
}
