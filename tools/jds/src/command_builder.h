// What the parser's actions do with the tokens they reduce: texts are taken over by the record, never copied
// twice, so that a text is owned either by a token on the parser's stack or by the record.
#pragma once

#include <cstddef>

#include "jds/command.h"

// A new text of the first `length` characters.
char* copyText(const char* text, size_t length);
char* copyText(const char* text);
// The number as "%f" formats it ("5" gives "5.000000").
char* numberText(float number);
// The word as one entry of a file list: between double quotes when it holds a blank or a tab, so that the
// list splits back into its files; frees the word.
char* listedWord(char* word);
// The word expanded by expandWildcards, or listed as it stands when it holds no "*"; frees the word.
char* expandedWord(char* word);
// The list, a blank and the word; frees both.
char* joinWords(char* list, char* word);

void startCommand(JDSCommand& command, JDSCommand::Kind kind, int variant = 0);
// The record takes over the text.
void setName(JDSCommand& command, char* text);
void setClass(JDSCommand& command, char* text);
// Appends an entry (null for none); the record takes over the text.
void addArgument(JDSCommand& command, char* text);
// Stores the value under the name, replacing an earlier one; frees both texts.
void setOption(JDSCommand& command, char* name, char* value);
