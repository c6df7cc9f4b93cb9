// Helpers of the world tests that store a world and read it back in a child process: attaching a volume,
// finding an object by the text of its OID, and the words of a file the child wrote.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/store_state.h"

inline JtVolume* attach(const std::string& path, unsigned int access, unsigned int flags) {
  JtVolume* volume = nullptr;
  EXPECT_EQ(JtStoreState::theStoreState().attachVol(path.c_str(), access, 1, flags, &volume) & 0x80000000u, 0u);
  return volume;
}

inline JtOIDRefBase found(const std::string& text) {
  JtOIDRefBase ref;
  JtStoreState::theStoreState().queryObject(OID(text.c_str()), ref, nullptr);
  return ref;
}

inline std::vector<std::string> words(const std::string& path) {
  std::vector<std::string> list;
  std::ifstream in(path);
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}
