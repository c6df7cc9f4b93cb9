#include "jkworld/camera_instance.h"

JT_WORLD_DESCRIBE_IMAGE(JtCameraInstance, "LJtBody;")

JtCameraInstance::JtCameraInstance() {}

JtCameraInstance::JtCameraInstance(JtRegBlank* blank) : JtBody(blank) {}
