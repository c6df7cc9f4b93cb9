// The preferences pages the plug-ins registered, looked up by their path ("Core/Visualisation/Zone"): the
// plug-ins' own pages, which their visualisers follow, not the copies linked into the tests; each as the page's
// class, null where there is none.
#pragma once

#include "jemanager/builder.h"

namespace JDataTest {

JEditor::Builder* appPrefsBuilder(const char* path);
JEditor::Builder* projectPrefsBuilder(const char* path);

template <class Page>
Page* appPrefsPage(const char* path) {
  return dynamic_cast<Page*>(appPrefsBuilder(path));
}

template <class Page>
Page* projectPrefsPage(const char* path) {
  return dynamic_cast<Page*>(projectPrefsBuilder(path));
}

}  // namespace JDataTest
