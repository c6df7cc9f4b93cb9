// The data shell's commands that bring files into the attached volumes: "import" (by extension, "as" a
// class, "into" a clip, with a MIME type) and "compile". Media files become clips, class files class
// descriptions, font files fonts, game schemas and placements are read into the database through jgamedev,
// and any file can become the raw data of an object of a class. Every outcome is a printed line.
#pragma once

#include "jds/command.h"
#include "jkstore/oid_ref.h"
#include "jutils/string.h"

namespace J {
class Database;
}

void importCommand(const JDSCommand& command);
void importWithMimeType(const JDSCommand& command);
void compileCommand(const JDSCommand& command);

// The record's clip name when it gives one, else the file's name without folder and last extension, in
// capitals.
Utils::String clipNameFor(const JDSCommand& command, const char* fileName);
void importClip(const char* fileName, const char* clipName);
void importClipAs(const char* mimeType, const char* fileName, const char* clipName);
void importFont(const char* fileName, const JDSCommand& command);
void importClass(const char* fileName);
// 0, or -1 with the reason printed.
int importRawObject(const char* fileName, const JtOIDRefBase& classReference);
void readSchema(const char* fileName, const J::Database& database);
void readPlacement(const char* fileName, const J::Database& database);
