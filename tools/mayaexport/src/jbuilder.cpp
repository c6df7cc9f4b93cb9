#include "jbuilder.h"

#include "hostcommon/progress_bar.h"
#include "maya_log.h"
#include "mayaapi/MItDag.h"

namespace {

int dumpThreshold = 0;

}  // namespace

int transformDumpThreshold() { return dumpThreshold; }

void readTransformDumpThreshold() { dumpThreshold = Utils::Log::theLog()->level(exporterCategory()); }

void JBuilder::setMayaFile(const MString& name) {
  mayaFile = name;
  sceneDirectory = MString();
  sceneBaseName = MString();
  const std::string& text = name.text();
  if (text.empty()) return;
  size_t separator = text.rfind('/');
  if (separator == std::string::npos) separator = text.rfind('\\');
  const size_t dot = text.rfind('.');
  if (separator != std::string::npos) {
    sceneDirectory = MString(text.substr(0, separator + 1));
    const size_t end = dot != std::string::npos && dot > separator ? dot : text.size();
    sceneBaseName = MString(text.substr(separator + 1, end - separator - 1));
  } else {
    sceneBaseName = MString(text.substr(0, dot));
  }
}

void JBuilder::setAnimationQuality(int quality, bool sampling) {
  animationQuality = quality;
  frameSampling = sampling;
}

// The walk of the export pass over every path of the DAG, with its progress shown; no node kind has a handler
// that makes engine objects yet.
MStatus JBuilder::exportScene() {
  unsigned int total = 0;
  for (MItDag counter(MItDag::kDepthFirst, MFn::kInvalid); !counter.isDone(); counter.next()) ++total;
  if (progressBar) progressBar->start("Exporting " + mayaFile.text());
  unsigned int done = 0;
  for (MItDag walk(MItDag::kDepthFirst, MFn::kInvalid); !walk.isDone(); walk.next()) {
    ++done;
    if (progressBar) progressBar->update(static_cast<int>(done * 100 / total));
  }
  if (progressBar) progressBar->end();
  return MStatus::kSuccess;
}
