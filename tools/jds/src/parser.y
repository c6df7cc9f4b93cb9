/* The grammar of the command language: a line is one command. Each form puts its operands into the record
   that parseCommand hands in; texts pass from the tokens to the record without copies. */
%define api.pure full
%define api.prefix {jds}
%parse-param {JDSCommand& record} {void* scanner}
%lex-param {void* scanner}

%code requires {
#include "jds/command.h"
}

%code provides {
#define YYSTYPE JDSSTYPE
}

%code top {
#include "parser_support.h"
}

%code {
#include "command_builder.h"

int jdslex(JDSSTYPE* value, void* scanner);
}

%union {
  char* text;
  float number;
}

%token <text> WORD EXPRESSION
%token <number> NUMBER
%token SHOW IMPORT COMPILE MIMETYPE ROOTTABLE LIST AS TO HELP SIZE LONG LINK LET PROPERTY DATABASE LS QUERY
%token INTO AUDIT DELETE ALL SCOPES DISPLAY TYPE OPTIMIZE RENAME CREATETEXTUREFROM IMPORTXML EXPORTXML
%token NOOVERWRITE OVERWRITE PORTALS MOVE QISA BINDING CLUMP CLUMPS CLUMPTREE FOR EQUALS
%type <text> files value

%destructor { delete[] $$; } <text>

%%

line: command ;

command: show | database | audit | import | compile | delete | move | list | help | size | link | fact | query
       | optimize | qisa | ls | display | rename | texture | importxml | exportxml ;

show: SHOW ROOTTABLE                    { startCommand(record, JDSCommand::Show, JDSCommand::ShowRootTable); }
    | SHOW PORTALS                      { startCommand(record, JDSCommand::Show, JDSCommand::ShowPortals); }
    | SHOW WORD                         { startCommand(record, JDSCommand::Show); setName(record, $2); }
    | SHOW CLUMPS                       { startCommand(record, JDSCommand::Show, JDSCommand::ShowClumps); }
    | SHOW CLUMPS LONG                  { startCommand(record, JDSCommand::Show, JDSCommand::ShowClumps);
                                          record.verbose = 1; }
    | SHOW CLUMPTREE                    { startCommand(record, JDSCommand::Show, JDSCommand::ShowClumpTree); }
    | SHOW CLUMP WORD                   { startCommand(record, JDSCommand::Show, JDSCommand::ShowClump);
                                          setName(record, $3); }
    | SHOW CLUMP WORD LONG              { startCommand(record, JDSCommand::Show, JDSCommand::ShowClump);
                                          setName(record, $3); record.verbose = 1; }
    | SHOW CLUMP WORD TO WORD           { startCommand(record, JDSCommand::Show, JDSCommand::ShowClump);
                                          addArgument(record, $3); addArgument(record, $5);
                                          record.verbose = 2; }
    ;

database: DATABASE WORD                 { startCommand(record, JDSCommand::Database); setName(record, $2); } ;

audit: AUDIT                            { startCommand(record, JDSCommand::Audit); }
     | AUDIT WORD                       { startCommand(record, JDSCommand::Audit); setName(record, $2); }
     | AUDIT WORD LONG                  { startCommand(record, JDSCommand::Audit); setName(record, $2);
                                          record.verbose = 1; }
     | AUDIT CLUMPS FOR WORD            { startCommand(record, JDSCommand::Audit, JDSCommand::AuditClumpsForZone);
                                          setName(record, $4); }
     ;

/* Every form is written out with and without its options, so that a word after the files is read as one
   more file unless "=" follows it. */
import: IMPORT files                    { startCommand(record, JDSCommand::Import); addArgument(record, $2); }
      | IMPORT files assignments        { startCommand(record, JDSCommand::Import); addArgument(record, $2); }
      | IMPORT files AS WORD            { startCommand(record, JDSCommand::Import); addArgument(record, $2);
                                          setClass(record, $4); }
      | IMPORT files AS WORD assignments
                                        { startCommand(record, JDSCommand::Import); addArgument(record, $2);
                                          setClass(record, $4); }
      | IMPORT WORD INTO WORD           { startCommand(record, JDSCommand::Import);
                                          addArgument(record, listedWord($2));
                                          addArgument(record, $4); }
      | IMPORT WORD INTO WORD assignments
                                        { startCommand(record, JDSCommand::Import);
                                          addArgument(record, listedWord($2));
                                          addArgument(record, $4); }
      | IMPORT WORD MIMETYPE WORD       { startCommand(record, JDSCommand::ImportMime);
                                          addArgument(record, listedWord($2));
                                          addArgument(record, nullptr); addArgument(record, $4); }
      | IMPORT WORD MIMETYPE WORD assignments
                                        { startCommand(record, JDSCommand::ImportMime);
                                          addArgument(record, listedWord($2));
                                          addArgument(record, nullptr); addArgument(record, $4); }
      | IMPORT WORD INTO WORD MIMETYPE WORD
                                        { startCommand(record, JDSCommand::ImportMime);
                                          addArgument(record, listedWord($2));
                                          addArgument(record, $4); addArgument(record, $6); }
      | IMPORT WORD INTO WORD MIMETYPE WORD assignments
                                        { startCommand(record, JDSCommand::ImportMime);
                                          addArgument(record, listedWord($2));
                                          addArgument(record, $4); addArgument(record, $6); }
      ;

files: WORD                             { $$ = expandedWord($1); }
     | files WORD                       { $$ = joinWords($1, expandedWord($2)); }
     ;

assignments: assignment | assignments assignment ;

assignment: WORD EQUALS value           { setOption(record, $1, $3); } ;

value: NUMBER                           { $$ = numberText($1); }
     | EXPRESSION                       { $$ = $1; }
     ;

compile: COMPILE files                  { startCommand(record, JDSCommand::Compile); addArgument(record, $2); } ;

delete: DELETE WORD                     { startCommand(record, JDSCommand::Delete); setName(record, $2); }
      | DELETE TYPE WORD                { startCommand(record, JDSCommand::Delete, JDSCommand::DeleteByType);
                                          setName(record, $3); }
      ;

move: MOVE WORD WORD                    { startCommand(record, JDSCommand::Move); addArgument(record, $2);
                                          addArgument(record, $3); }
    ;

list: LIST                              { startCommand(record, JDSCommand::List); }
    | LIST WORD                         { startCommand(record, JDSCommand::List); setName(record, $2); }
    | LONG LIST WORD                    { startCommand(record, JDSCommand::List); setName(record, $3);
                                          record.verbose = 1; }
    | LIST WORD LONG                    { startCommand(record, JDSCommand::List); setName(record, $2);
                                          record.verbose = 1; }
    ;

help: HELP                              { startCommand(record, JDSCommand::Help); } ;

size: SIZE WORD                         { startCommand(record, JDSCommand::Size); setName(record, $2); } ;

link: LINK WORD                         { startCommand(record, JDSCommand::Link); setName(record, $2); }
    | LINK                              { startCommand(record, JDSCommand::Link); }
    ;

fact: fact_word WORD WORD WORD          { record.variant = JDSCommand::ValueIsConcept; addArgument(record, $2);
                                          addArgument(record, $3); addArgument(record, $4); }
    | fact_word WORD WORD value         { record.variant = JDSCommand::ValueIsText; addArgument(record, $2);
                                          addArgument(record, $3); addArgument(record, $4); }
    ;

fact_word: LET                          { startCommand(record, JDSCommand::Let); }
         | PROPERTY                     { startCommand(record, JDSCommand::Property); }
         ;

query: query_form | query_form LONG     { record.verbose = 1; } ;

query_form: QUERY WORD WORD             { startCommand(record, JDSCommand::Query); addArgument(record, $2);
                                          addArgument(record, $3); }
          | QUERY WORD                  { startCommand(record, JDSCommand::Query); addArgument(record, $2); }
          | QUERY ALL                   { startCommand(record, JDSCommand::Query, JDSCommand::QueryAll); }
          | QUERY SCOPES                { startCommand(record, JDSCommand::Query, JDSCommand::QueryScopes); }
          ;

optimize: optimize_form | optimize_form LONG { record.verbose = 1; } ;

optimize_form: OPTIMIZE                 { startCommand(record, JDSCommand::Optimize); }
             | OPTIMIZE NUMBER          { startCommand(record, JDSCommand::Optimize); record.number = $2; }
             | OPTIMIZE WORD            { startCommand(record, JDSCommand::Optimize); addArgument(record, $2); }
             | OPTIMIZE CLUMPS          { startCommand(record, JDSCommand::Optimize, JDSCommand::OptimizeClumps); }
             ;

qisa: QISA WORD WORD                    { startCommand(record, JDSCommand::Qisa); addArgument(record, $2);
                                          addArgument(record, $3); }
    | QISA WORD WORD LONG               { startCommand(record, JDSCommand::Qisa); addArgument(record, $2);
                                          addArgument(record, $3); record.verbose = 1; }
    ;

ls: LS                                  { startCommand(record, JDSCommand::Ls); }
  | LS WORD                             { startCommand(record, JDSCommand::Ls); addArgument(record, $2); }
  | LONG LS                             { startCommand(record, JDSCommand::Ls); record.verbose = 1; }
  | LONG LS WORD                        { startCommand(record, JDSCommand::Ls); addArgument(record, $3);
                                          record.verbose = 1; }
  ;

display: DISPLAY WORD                   { startCommand(record, JDSCommand::Display); addArgument(record, $2); }
       | DISPLAY WORD WORD              { startCommand(record, JDSCommand::Display); addArgument(record, $3);
                                          addArgument(record, $2); }
       ;

rename: RENAME WORD TO WORD             { startCommand(record, JDSCommand::Rename); addArgument(record, $2);
                                          addArgument(record, $4); }
      | RENAME WORD WORD TO WORD        { startCommand(record, JDSCommand::Rename); addArgument(record, $3);
                                          addArgument(record, $5); addArgument(record, $2); }
      ;

texture: CREATETEXTUREFROM WORD         { startCommand(record, JDSCommand::CreateTextureFrom);
                                          setName(record, $2); }
       ;

importxml: IMPORTXML OVERWRITE WORD     { startCommand(record, JDSCommand::ImportXML, JDSCommand::ImportXmlOverwrite);
                                          setName(record, $3); }
         | IMPORTXML NOOVERWRITE WORD   { startCommand(record, JDSCommand::ImportXML); setName(record, $3); }
         | IMPORTXML WORD               { startCommand(record, JDSCommand::ImportXML, JDSCommand::ImportXmlOverwrite);
                                          setName(record, $2); }
         ;

exportxml: EXPORTXML WORD               { startCommand(record, JDSCommand::ExportXML); setName(record, $2); } ;

%%
