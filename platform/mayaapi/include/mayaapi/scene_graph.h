// The stand-in's scene: the nodes of the open file as the API shows them, and how a test or the file reader
// builds them: nodes of a kind with the attributes that kind has, more parents for instances, attributes of
// its own and connections between plugs. One scene per process; MFileIO::newFile empties it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mayaapi/MObject.h"
#include "mayaapi/MPlug.h"
#include "mayaapi/MPxNode.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

namespace HostScene {
class Scene;
struct Mesh;
}

namespace MayaHost {

// A new node below `parent` (a DAG node or null for the world; ignored for other kinds). Every node has
// "message"; a DAG node "visibility" (on) and "intermediateObject" (off); a transform "translateX" to
// "scaleZ"; a mesh "inMesh" and "outMesh"; a deformer "inputGeometry"; a skin cluster "outputGeometry"; a
// polygon modifier "inputPolymesh"; an animation curve "output"; an IK handle "startJoint" and "endEffector",
// which the start joint's and the effector's "message" drive. A shading set has "surfaceShader"; a Lambert
// "color", "transparency", "ambientColor" and "incandescence" (each with its R, G and B) and "outColor"; a
// Phong those, "specularColor" and "cosinePower"; a file texture "fileTextureName" and "outColor"; a colour
// blend "color1", "color2" and "output"; a camera "orthographic", "nearClipPlane", "farClipPlane" (cm),
// "focalLength" (mm) and "horizontalFilmAperture" (inches); a light "color" and "intensity".
MAYAAPI_API MObject createNode(MFn::Type type, const std::string& name, const MObject& parent = MObject());
// Makes the DAG node a child of one more parent: an instance.
MAYAAPI_API MStatus addParent(const MObject& child, const MObject& parent);
// Gives a plug-in node (a locator shape here) its registered type id and its plug-in part of the kind.
MAYAAPI_API MStatus makePluginNode(const MObject& node, unsigned int typeId, MPxNode::Type kind);
// Adds an attribute (a number, 0) or an array attribute without elements; fails when the node has it.
MAYAAPI_API MStatus addAttribute(const MObject& node, const std::string& name, bool array = false);
// Connects an output plug to an input plug; an input has one source at the most.
MAYAAPI_API MStatus connect(const MPlug& source, const MPlug& destination);

// Skin clusters: the joint's "worldMatrix" drives the cluster's "matrix" element of the logical index, which
// makes the joint an influence; a weight is the element of the logical index of the influence's matrix in
// "weightList[vertex].weights", the vertex's element and its "weights" made when first set.
MAYAAPI_API MStatus addInfluence(const MObject& cluster, const MObject& joint, unsigned int logicalIndex);
MAYAAPI_API MStatus setSkinWeight(const MObject& cluster, unsigned int vertex, unsigned int logicalIndex,
                                  double weight);
// Gives the mesh node its polygons: the points in metres as the model holds them, shown in centimetres.
MAYAAPI_API MStatus setMeshPolygons(const MObject& mesh, std::shared_ptr<const HostScene::Mesh> polygons);
// Puts polygons of the mesh (by index) into the set, for every instance of the mesh.
MAYAAPI_API MStatus addSetMembers(const MObject& set, const MObject& mesh, const std::vector<unsigned int>& polygons);

// Replaces the scene by the model: Y up and centimetres; a transform per node, named as the node, and the mesh
// below it as a shape named by the rule of `shapeName`; a mesh used by several nodes is one shape with a parent
// for each; hidden nodes have visibility off. The model lives as long as the scene.
MAYAAPI_API void presentScene(std::unique_ptr<HostScene::Scene> model);
// "Shape" before the trailing digits of the transform's name: "collidebox7" gives "collideboxShape7".
MAYAAPI_API std::string shapeName(const std::string& transformName);
// The folder of the open file; empty when none is open.
MAYAAPI_API std::string sceneFolder();

}  // namespace MayaHost
