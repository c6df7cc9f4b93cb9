// The controllers that a file node's keys give in the host: times from seconds to ticks, and the keys carried
// into the host's frame relative to the node's parent.
#pragma once

#include <memory>
#include <string>

#include "hostscene/scene.h"
#include "maxsdk/controllers.h"
#include "maxsdk/matrix3.h"

namespace MaxHost {

// The model's matrices turn column vectors; the host's rows are the images of the axes.
Matrix3 hostMatrix(const HostScene::Matrix& m);

// The tick of a time in seconds at the host's frame rate, rounded to the nearest; false for a time that
// 32-bit ticks cannot hold as a finite time.
bool secondsToTicks(double seconds, int frameRate, TimeValue& ticks);

// How a node's world placement in the host follows from the model's: host world = toHost * model world *
// after, with `after` the node's own (its object offset for a camera or light, else the frame change back).
struct Placement {
  HostScene::Matrix after;
  bool plain = true;  // `after` is the frame change back
};

// The transform controller of the node's keys and rest placement, or null when the node has no keys; null and
// `error` set when a key time is refused.
std::unique_ptr<TransformController> nodeMotion(const HostScene::Node& node, const Placement& parent,
                                                const Placement& own, int frameRate, std::string& error);
// The same controller without keys, resting at the node's host transform relative to its parent.
std::unique_ptr<TransformController> restingMotion(const Matrix3& local);

}  // namespace MaxHost
