// The record of one parsed command of the data shell: which command it is, the form it was written in and its
// operands. The parser fills it; the command's routine reads it; freeCommand empties it again.
#pragma once

#include "jutils/avl_tree.h"
#include "jutils/string.h"

// The options given after an import, by name; a later value of a name replaces the earlier one.
using JDSOptionMap = Utils::AVLTree<Utils::String, Utils::String>;

struct JDSCommand {
  // Numbered from 1 in the order of the dispatch table; None is an empty record.
  enum Kind : int {
    None = 0,
    Show,
    Import,
    ImportMime,
    Compile,
    List,
    Help,
    Size,
    Link,
    Delete,
    Ls,
    Display,
    Rename,
    CreateTextureFrom,
    Let,
    Property,
    Query,
    Qisa,
    Database,
    Move,
    Audit,
    Optimize,
    ImportXML,
    ExportXML,
  };

  // The forms of "show": a class by name, or one of the store's tables.
  enum ShowVariant : int { ShowClass = 0, ShowRootTable, ShowPortals, ShowClumps, ShowClump, ShowClumpTree };
  // The forms of a query: the facts of a subject, everything, or the scopes.
  enum QueryVariant : int { QueryFacts = 0, QueryAll, QueryScopes };
  // "optimize clumps", "delete type", "audit clumps for" and the overwriting "importXML".
  static constexpr int OptimizeClumps = 1;
  static constexpr int DeleteByType = 1;
  static constexpr int AuditClumpsForZone = 1;
  static constexpr int ImportXmlOverwrite = 1;
  // What the value of "let" and "property" is: a concept's name, or a number or an expression as text.
  static constexpr int ValueIsConcept = 1;
  static constexpr int ValueIsText = 2;

  Kind kind = None;
  int variant = 0;
  // Texts are owned by the record (arrays of `new`); null stands for none.
  char* name = nullptr;
  char* asClass = nullptr;
  // 1 for the forms with "long", "detail" or "verbose"; 2 for "show clump" with "to".
  int verbose = 0;
  int argumentCount = 0;
  char** arguments = nullptr;
  float number = 0.0f;
  // Made by the first option assignment.
  JDSOptionMap* options = nullptr;
};

// Frees every text, the argument array and the option map, and leaves an empty record.
void freeCommand(JDSCommand& command);
// The value stored under the option's name; null when the record has no such option.
const char* optionValue(const JDSCommand& command, const char* name);
