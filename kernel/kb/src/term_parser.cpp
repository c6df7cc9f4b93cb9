#include "jkkb/term_parser.h"

#include <string>
#include <utility>
#include <vector>

#include "jkkb/term_lexer.h"
#include "jkstore/constant_info.h"
#include "jkstore/field_info.h"
#include "jkstore/java_class.h"
#include "jutils/log.h"

namespace {

using Words = std::vector<uint16_t>;

constexpr uint16_t kVariableNode = 1;
constexpr uint16_t kApplicationNode = 2;
constexpr uint16_t kConstantNode = 3;

const char kSyntaxErrorText[] = "syntax error";
const char kStackOverflowText[] = "parser stack overflow";

// The grammar symbols the parser keeps on its stack. The parser is the shift-reduce automaton of the term
// grammar: each entry stands for one symbol the automaton has shifted or reduced, so the stack grows exactly
// as the automaton's stack of states does (one state more than symbols).
enum class Symbol {
  Expression,  // words: the node
  Operator,    // name, level: a binary operator waiting for its right operand
  Prefix,      // name: "-" or "~" waiting for its operand
  Group,       // "(" opening a parenthesised expression
  Name,        // name: a word that is a variable unless "(" follows
  Call,        // "(" after a name
  Arguments,   // offsets, words: the argument nodes so far
  Comma,       // "," after arguments
};

struct Entry {
  Symbol symbol = Symbol::Group;
  int level = 0;
  std::string name;
  Words words;
  Words offsets;
};

// The automaton's stack: the first entries in the parse's own frame, deeper ones on the heap.
class SymbolStack {
 public:
  static constexpr size_t kInitialDepth = 200;

  SymbolStack() : size_(0) {}
  SymbolStack(const SymbolStack&) = delete;
  SymbolStack& operator=(const SymbolStack&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The entry `depth` places below the top.
  Entry& fromTop(size_t depth) { return at(size_ - 1 - depth); }
  // Whether the symbol `depth` places below the top is `symbol`.
  bool holds(size_t depth, Symbol symbol) const { return depth < size_ && at(size_ - 1 - depth).symbol == symbol; }

  void push(Entry entry) {
    if (size_ < kInitialDepth) {
      inline_[size_] = std::move(entry);
    } else {
      deeper_.push_back(std::move(entry));
    }
    ++size_;
  }
  void pop(size_t n) {
    for (; n > 0; --n) {
      --size_;
      if (size_ < kInitialDepth) {
        inline_[size_] = Entry();
      } else {
        deeper_.pop_back();
      }
    }
  }

 private:
  Entry& at(size_t index) { return index < kInitialDepth ? inline_[index] : deeper_[index - kInitialDepth]; }
  const Entry& at(size_t index) const {
    return index < kInitialDepth ? inline_[index] : deeper_[index - kInitialDepth];
  }

  Entry inline_[kInitialDepth];
  std::vector<Entry> deeper_;
  size_t size_;
};

Entry expression(Words words) {
  Entry entry;
  entry.symbol = Symbol::Expression;
  entry.words = std::move(words);
  return entry;
}

Entry named(Symbol symbol, std::string name, int level = 0) {
  Entry entry;
  entry.symbol = symbol;
  entry.name = std::move(name);
  entry.level = level;
  return entry;
}

// The precedence level of a binary operator token (0 loosest), or -1 for any other token.
int binaryLevel(int token) {
  if (token >= kTokenArrow && token <= kTokenPower) return token - kTokenArrow;
  if (token == '-') return kTokenPlus - kTokenArrow;
  return -1;
}

bool startsOperand(int token) {
  return token == kTokenWord || token == kTokenInteger || token == kTokenDecimal || token == kTokenString ||
         token == '(' || token == '-' || token == kTokenPrefix;
}

bool fitsWord(uint32_t value) { return value <= 0xFFFF; }

// Variables and methods are entered as features named after them with the descriptor "I"; an equal one
// already present is reused. The result is the 1-based number.
uint32_t enterVariable(JavaClass& term, const char* name) { return term.intern(new FieldInfo(&term, name, "I")) + 1; }

uint32_t enterMethod(JavaClass& term, const char* name) {
  return term.internMethod(new FieldInfo(&term, name, "I")) + 1;
}

// One parse: the input, the lookahead token, the stack and the outcome.
class Parse {
 public:
  Parse(JavaClass& term, const char* text, Utils::Vector<CONSTANT_info*>& constants)
      : term_(term), constants_(constants), lexer_(text), lookahead_(0), haveLookahead_(false) {}

  // 0, or the failure code with message() telling which.
  unsigned int run();
  const char* message() const { return message_; }
  // The code of the whole expression, once the term is reduced.
  bool reduced() const { return reduced_; }
  Words& code() { return code_; }

 private:
  int peek();
  void consume() { haveLookahead_ = false; }
  unsigned int fail(unsigned int result, const char* message);
  unsigned int syntaxError() { return fail(KBTermParser::kSyntaxError, kSyntaxErrorText); }
  // Whether one more symbol fits the stack; when not, the parse has failed.
  bool room();

  unsigned int step();
  unsigned int shiftOperand();
  unsigned int afterName();
  unsigned int afterArguments();
  unsigned int afterExpression();
  unsigned int shiftOperator(int token);

  unsigned int reduceVariable();
  unsigned int reduceConstant(int token);
  uint32_t enterConstant(CONSTANT_info* constant);
  unsigned int reduceApplication(size_t popped, const std::string& method, Words offsets, Words body);
  unsigned int reduceBinary();
  unsigned int reducePrefix();
  unsigned int reduceGroup();
  unsigned int reduceEmptyArguments();
  unsigned int reduceFirstArgument();
  unsigned int reduceNextArgument();
  unsigned int reduceCall();

  JavaClass& term_;
  Utils::Vector<CONSTANT_info*>& constants_;
  KBTermLexer lexer_;
  int lookahead_;
  bool haveLookahead_;
  SymbolStack stack_;
  bool accepted_ = false;
  bool reduced_ = false;
  Words code_;
  const char* message_ = nullptr;
};

unsigned int Parse::run() {
  unsigned int result = 0;
  while (result == 0 && !accepted_) result = step();
  return result;
}

int Parse::peek() {
  if (!haveLookahead_) {
    lookahead_ = lexer_.next();
    haveLookahead_ = true;
  }
  return lookahead_;
}

unsigned int Parse::fail(unsigned int result, const char* message) {
  message_ = message;
  return result;
}

bool Parse::room() {
  // The stack holds one state per symbol plus the initial state; it may not reach kMaxDepth states.
  if (stack_.size() + 2 < KBTermParser::kMaxDepth) return true;
  fail(KBTermParser::kStackOverflow, kStackOverflowText);
  return false;
}

unsigned int Parse::step() {
  if (stack_.empty()) return shiftOperand();
  switch (stack_.fromTop(0).symbol) {
    case Symbol::Expression:
      return afterExpression();
    case Symbol::Name:
      return afterName();
    case Symbol::Arguments:
      return afterArguments();
    case Symbol::Call:
      return startsOperand(peek()) ? shiftOperand() : reduceEmptyArguments();
    case Symbol::Operator:
    case Symbol::Prefix:
    case Symbol::Group:
    case Symbol::Comma:
      break;
  }
  return shiftOperand();
}

unsigned int Parse::shiftOperand() {
  const int token = peek();
  if (!startsOperand(token)) return syntaxError();
  if (!room()) return KBTermParser::kStackOverflow;
  consume();
  switch (token) {
    case kTokenWord:
      stack_.push(named(Symbol::Name, lexer_.text()));
      return 0;
    case '(':
      stack_.push(named(Symbol::Group, std::string()));
      return 0;
    case '-':
      stack_.push(named(Symbol::Prefix, "-"));
      return 0;
    case kTokenPrefix:
      stack_.push(named(Symbol::Prefix, lexer_.text()));
      return 0;
    default:
      return reduceConstant(token);
  }
}

unsigned int Parse::afterName() {
  if (peek() != '(') return reduceVariable();
  if (!room()) return KBTermParser::kStackOverflow;
  consume();
  stack_.push(named(Symbol::Call, std::string()));
  return 0;
}

unsigned int Parse::afterArguments() {
  const int token = peek();
  if (token != ',' && token != ')') return syntaxError();
  if (!room()) return KBTermParser::kStackOverflow;
  consume();
  if (token == ')') return reduceCall();
  stack_.push(named(Symbol::Comma, std::string()));
  return 0;
}

unsigned int Parse::afterExpression() {
  const int token = peek();
  const int level = binaryLevel(token);
  if (stack_.holds(1, Symbol::Operator)) {
    return level > stack_.fromTop(1).level ? shiftOperator(token) : reduceBinary();
  }
  if (stack_.holds(1, Symbol::Prefix)) return reducePrefix();
  if (level >= 0) return shiftOperator(token);
  if (stack_.holds(1, Symbol::Group)) {
    if (token != ')') return syntaxError();
    if (!room()) return KBTermParser::kStackOverflow;
    consume();
    return reduceGroup();
  }
  if (stack_.holds(1, Symbol::Call)) return reduceFirstArgument();
  if (stack_.holds(1, Symbol::Comma)) return reduceNextArgument();
  // The whole term: its code is kept even when more input follows.
  code_ = std::move(stack_.fromTop(0).words);
  reduced_ = true;
  stack_.pop(1);
  if (token != kTokenEnd) return syntaxError();
  accepted_ = true;
  return 0;
}

unsigned int Parse::shiftOperator(int token) {
  if (!room()) return KBTermParser::kStackOverflow;
  consume();
  stack_.push(named(Symbol::Operator, token == '-' ? std::string("-") : lexer_.text(), binaryLevel(token)));
  return 0;
}

unsigned int Parse::reduceVariable() {
  Entry& top = stack_.fromTop(0);
  const uint32_t field = enterVariable(term_, top.name.c_str());
  if (!fitsWord(field)) return syntaxError();
  top = expression(Words{kVariableNode, static_cast<uint16_t>(field)});
  return 0;
}

unsigned int Parse::reduceConstant(int token) {
  uint32_t index = 0;
  if (token == kTokenInteger) {
    index = enterConstant(new CONSTANT_Integer_info(&term_, lexer_.integer()));
  } else if (token == kTokenDecimal) {
    index = enterConstant(new CONSTANT_Float_info(&term_, static_cast<float>(lexer_.decimal())));
  } else {
    index = enterConstant(new CONSTANT_Utf8_info(&term_, String(lexer_.text().c_str())));
  }
  if (!fitsWord(index)) return syntaxError();
  stack_.push(expression(Words{kConstantNode, static_cast<uint16_t>(index)}));
  return 0;
}

// Interns a new entry; the parse keeps the count that the entry kept in the pool comes with.
uint32_t Parse::enterConstant(CONSTANT_info* constant) {
  const uint32_t index = term_.intern(constant);
  constants_.add(constant);
  return index;
}

// Replaces the `popped` top entries by the application of `method` to the arguments whose offsets and nodes
// are given.
unsigned int Parse::reduceApplication(size_t popped, const std::string& method, Words offsets, Words body) {
  const uint32_t count = static_cast<uint32_t>(offsets.size());
  if (4 + count + body.size() > KBTermParser::kMaxCodeWords) return syntaxError();
  const uint32_t number = enterMethod(term_, method.c_str());
  if (!fitsWord(number)) return syntaxError();
  Words node{kApplicationNode, static_cast<uint16_t>(number), 0, static_cast<uint16_t>(count)};
  node.reserve(4 + count + body.size());
  node.insert(node.end(), offsets.begin(), offsets.end());
  node.insert(node.end(), body.begin(), body.end());
  stack_.pop(popped);
  stack_.push(expression(std::move(node)));
  return 0;
}

unsigned int Parse::reduceBinary() {
  Words& left = stack_.fromTop(2).words;
  const Words& right = stack_.fromTop(0).words;
  const Words offsets{0, static_cast<uint16_t>(left.size())};
  Words body = std::move(left);
  body.insert(body.end(), right.begin(), right.end());
  const std::string method = stack_.fromTop(1).name;
  return reduceApplication(3, method, offsets, std::move(body));
}

unsigned int Parse::reducePrefix() {
  const std::string method = stack_.fromTop(1).name;
  return reduceApplication(2, method, Words{0}, std::move(stack_.fromTop(0).words));
}

unsigned int Parse::reduceGroup() {
  Words inner = std::move(stack_.fromTop(0).words);
  stack_.pop(2);
  stack_.push(expression(std::move(inner)));
  return 0;
}

unsigned int Parse::reduceEmptyArguments() {
  if (!room()) return KBTermParser::kStackOverflow;
  Entry arguments;
  arguments.symbol = Symbol::Arguments;
  stack_.push(std::move(arguments));
  return 0;
}

unsigned int Parse::reduceFirstArgument() {
  Entry& top = stack_.fromTop(0);
  if (5 + top.words.size() > KBTermParser::kMaxCodeWords) return syntaxError();
  top.symbol = Symbol::Arguments;
  top.offsets = Words{0};
  return 0;
}

unsigned int Parse::reduceNextArgument() {
  Entry& arguments = stack_.fromTop(2);
  const Words& argument = stack_.fromTop(0).words;
  const size_t count = arguments.offsets.size() + 1;
  if (4 + count + arguments.words.size() + argument.size() > KBTermParser::kMaxCodeWords) return syntaxError();
  arguments.offsets.push_back(static_cast<uint16_t>(arguments.words.size()));
  arguments.words.insert(arguments.words.end(), argument.begin(), argument.end());
  stack_.pop(2);
  return 0;
}

unsigned int Parse::reduceCall() {
  Entry& arguments = stack_.fromTop(0);
  const std::string method = stack_.fromTop(2).name;
  return reduceApplication(3, method, std::move(arguments.offsets), std::move(arguments.words));
}

}  // namespace

KBTermParser::KBTermParser(JavaClass& term) : term_(term), code_(nullptr), message_(nullptr) {}

KBTermParser::~KBTermParser() {
  delete code_;
  for (uint32_t i = 0; i < constants_.count(); ++i) constants_[i]->purge();
}

Utils::Vector<CONSTANT_info*> KBTermParser::takeConstants() {
  Utils::Vector<CONSTANT_info*> constants = constants_;
  constants_.clear();
  return constants;
}

Utils::Vector<unsigned short>* KBTermParser::takeCode() {
  Utils::Vector<unsigned short>* code = code_;
  code_ = nullptr;
  return code;
}

unsigned int KBTermParser::parse(const char* text) {
  if (!text) text = "";
  delete code_;
  code_ = nullptr;
  message_ = nullptr;
  Parse parse(term_, text, constants_);
  const unsigned int result = parse.run();
  if (parse.reduced()) {
    code_ = new Utils::Vector<unsigned short>;
    code_->add(parse.code().data(), static_cast<uint32_t>(parse.code().size()));
  }
  if (result != 0) {
    message_ = parse.message();
    Utils::Log::theLog()->print(Utils::MessageClass::Warning, "database", -2, __FILE__, __LINE__, "Syntax Error: %s",
                                text);
  }
  return result;
}
