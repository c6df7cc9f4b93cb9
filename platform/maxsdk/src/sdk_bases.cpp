// The destructors of the plug-in interface's base classes, so that their tables live in the library.
#include "maxsdk/class_desc.h"
#include "maxsdk/inode.h"
#include "maxsdk/interface.h"
#include "maxsdk/modifiers.h"
#include "maxsdk/object.h"
#include "maxsdk/scene_export.h"

ClassDesc::~ClassDesc() { interfaces_.clear(); }
Object::~Object() = default;
INode::~INode() = default;
Interface::~Interface() = default;
Modifier::~Modifier() = default;
ISkinContextData::~ISkinContextData() = default;
ISkin::~ISkin() = default;
ExpInterface::~ExpInterface() = default;
SceneExport::~SceneExport() = default;
