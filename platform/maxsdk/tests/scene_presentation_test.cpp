// The reader's scene model as the host presents it: Z up under "Scene Root", empty nodes as Dummy helpers,
// cameras and lights looking down their local -Z with +Y up, meshes triangulated on conversion with their
// materials as one standard or a Multi/Sub-Object material, lights by type, connectors, property text, typed file
// properties under the caller's, map directories in order, the zone the caller asks for, and skins as Skin
// modifiers over their meshes with Bone objects for their joints.
#include <gtest/gtest.h>

#include <math.h>

#include "hostscene/builder.h"
#include "maxsdk/connector.h"
#include "maxsdk/lights_cameras.h"
#include "maxsdk/modifiers.h"
#include "maxsdk/scene_presentation.h"
#include "maxsdk/unicode.h"

namespace {

HostScene::Transform at(float x, float y, float z) {
  HostScene::Transform transform;
  transform.position = HostScene::Vec3(x, y, z);
  return transform;
}

void expectNear(const Point3& actual, const Point3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5);
  EXPECT_NEAR(actual.y, expected.y, 1e-5);
  EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

// Looks a user-defined property up by name, as a plug-in does, with the name widened to UTF-16.
// The callers here dereference the result at once, so it suits names the scene is known to have.
// The buffer holds 64 units with the terminator, which limits a name to 63.
const PROPVARIANT* property(MaxHost::Scene& scene, const char* name) {
  WCHAR wide[64];
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 64);
  PROPSPEC propertyName;
  propertyName.ulKind = PRSPEC_LPWSTR;
  propertyName.lpwstr = wide;
  return scene.GetPropertyVariant(PROPSET_USERDEFINED, scene.FindProperty(PROPSET_USERDEFINED, &propertyName));
}

// The model is Y up and the host Z up: a model point (x, y, z) becomes (x, -z, y), so the parent's
// (1, 2, 3) is expected at (1, -3, 2).
TEST(ScenePresentation, NodesStandZUpUnderTheSceneRoot) {
  HostScene::SceneBuilder builder;
  const int parent = builder.addNode("Parent", -1, at(1, 2, 3));
  builder.addNode("Child", parent, at(0, 0, 1));
  builder.node(parent).propertyText = "lodinfo= 20 0.5\r\nfile x.txt";
  builder.addNode("Second");
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  INode* root = scene->GetRootNode();
  EXPECT_STREQ(root->GetName(), "Scene Root");
  ASSERT_EQ(root->NumberOfChildren(), 2);
  INode* top = root->GetChildNode(0);
  EXPECT_STREQ(top->GetName(), "Parent");
  expectNear(top->GetNodeTM(0).GetTrans(), Point3(1, -3, 2));
  // GetNodeTM includes the parent's transform: the child's offset (0, 0, 1) on (1, 2, 3) is (1, 2,
  // 4) in the model, hence (1, -4, 2) in the host.
  expectNear(top->GetChildNode(0)->GetNodeTM(0).GetTrans(), Point3(1, -4, 2));
  EXPECT_EQ(top->EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID);
  EXPECT_EQ(top->EvalWorldState(0).obj->SuperClassID(), HELPER_CLASS_ID);
  TSTR buffer;
  top->GetUserPropBuffer(buffer);
  EXPECT_EQ(buffer, "lodinfo= 20 0.5\r\nfile x.txt");
  EXPECT_STREQ(root->GetChildNode(1)->GetName(), "Second");
}

// The camera and the three lights get nodes of their own, so child 0 of the root is the camera and
// 1 to 3 are the lights in the order added. Directions are read from the node's matrix, whose rows
// are the local axes in world space.
TEST(ScenePresentation, CamerasAndLightsLookDownTheirLocalMinusZ) {
  HostScene::SceneBuilder builder;
  HostScene::Camera camera;
  camera.horizontalAngle = 1.2f;
  camera.nearClip = 0.1f;
  camera.farClip = 100;
  builder.addCamera(builder.addNode("Cam", -1, at(0, 1, 5)), camera);
  HostScene::Light spot;
  spot.kind = HostScene::Light::Kind::Spot;
  spot.colour = {1, 0.5f, 0.25f, 1};
  spot.innerCone = 0.5f;
  spot.outerCone = 1.0f;
  spot.range = 12;
  builder.addLight(builder.addNode("Spot"), spot);
  HostScene::Light point;
  builder.addLight(builder.addNode("Omni"), point);
  HostScene::Light sun;
  sun.kind = HostScene::Light::Kind::Directional;
  builder.addLight(builder.addNode("Sun"), sun);
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  INode* cam = scene->GetRootNode()->GetChildNode(0);
  const Matrix3 tm = cam->GetNodeTM(0);
  // The model's camera looks down -Z with +Y up: in the host's frame along +Y with +Z up.
  expectNear(tm.GetRow(2) * -1.0f, Point3(0, 1, 0));
  expectNear(tm.GetRow(1), Point3(0, 0, 1));
  expectNear(tm.GetTrans(), Point3(0, -5, 1));
  Object* object = cam->EvalWorldState(0).obj;
  ASSERT_EQ(object->SuperClassID(), CAMERA_CLASS_ID);
  CameraState cameraState;
  Interval valid;
  static_cast<CameraObject*>(object)->EvalCameraState(0, valid, &cameraState);
  // The horizontal angle passes through in radians, unlike the light cones below, which the host
  // gives in degrees.
  EXPECT_FLOAT_EQ(cameraState.fov, 1.2f);
  EXPECT_FLOAT_EQ(cameraState.farRange, 100.0f);

  const struct {
    int child;
    Class_ID classId;
    int type;
  } lights[] = {{1, SPOT_LIGHT_CLASS_ID, SPOT_LGT}, {2, OMNI_LIGHT_CLASS_ID, OMNI_LGT}, {3, DIR_LIGHT_CLASS_ID, DIRECT_LGT}};
  for (const auto& light : lights) {
    Object* lightObject = scene->GetRootNode()->GetChildNode(light.child)->EvalWorldState(0).obj;
    ASSERT_EQ(lightObject->SuperClassID(), LIGHT_CLASS_ID);
    EXPECT_EQ(lightObject->ClassID(), light.classId);
    LightState state;
    static_cast<LightObject*>(lightObject)->EvalLightState(0, valid, &state);
    EXPECT_EQ(state.type, light.type);
  }
  LightState spotState;
  static_cast<LightObject*>(scene->GetRootNode()->GetChildNode(1)->EvalWorldState(0).obj)
      ->EvalLightState(0, valid, &spotState);
  // 0.5 and 1.0 radians in degrees: 0.5 * 180 / pi = 28.6479. The cone angles are converted as
  // they stand, not doubled.
  EXPECT_NEAR(spotState.hotsize, 28.6478898, 1e-4);
  EXPECT_NEAR(spotState.fallsize, 57.2957795, 1e-4);
  // A range given in the model switches attenuation on and becomes its far end.
  EXPECT_TRUE(spotState.useAtten);
  EXPECT_FLOAT_EQ(spotState.attenEnd, 12.0f);
  EXPECT_EQ(spotState.color, Point3(1, 0.5f, 0.25f));
}

// One mesh mixes a quad and a triangle of two materials, the other has a single triangle of one
// material, to show both forms a node's material can take. Conversion yields triangles whose
// material ids index the node's sub-materials.
TEST(ScenePresentation, MeshesTriangulateWithTheirMaterials) {
  HostScene::SceneBuilder builder;
  HostScene::Material red, blue;
  red.name = "Red";
  red.diffuseMap = "red.png";
  red.shininess = 50;
  blue.name = "Blue";
  blue.shininess = 250;
  const int redIndex = builder.addMaterial(red), blueIndex = builder.addMaterial(blue);
  HostScene::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
  HostScene::Face quad, triangle;
  quad.corners = {0, 1, 2, 3};
  // The quad comes first in the mesh and is blue, so blue gets id 0 and red id 1, although red was
  // added to the scene first.
  quad.material = blueIndex;
  quad.smoothingGroups = 3;
  triangle.corners = {0, 1, 4};
  triangle.material = redIndex;
  mesh.faces = {quad, triangle};
  const int meshIndex = builder.addMesh(mesh);
  builder.useMesh(builder.addNode("Box01"), meshIndex);
  HostScene::Mesh single;
  single.positions = mesh.positions;
  single.faces = {triangle};
  builder.useMesh(builder.addNode("Plain"), builder.addMesh(single));
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});

  INode* node = scene->GetRootNode()->GetChildNode(0);
  Object* object = node->EvalWorldState(0).obj;
  ASSERT_EQ(object->SuperClassID(), GEOMOBJECT_CLASS_ID);
  ASSERT_TRUE(object->CanConvertToType(TRIOBJ_CLASS_ID));
  Object* converted = object->ConvertToType(0, TRIOBJ_CLASS_ID);
  // The conversion gives a new object that the test has to delete itself. Were it the node's own
  // object, DeleteMe below would destroy part of the scene.
  ASSERT_NE(converted, object);
  Mesh& triangles = static_cast<TriObject*>(converted)->GetMesh();
  // The quad splits into two triangles and the triangle stays one: 2 + 1 = 3. Points are shared,
  // not duplicated, so there are still 5.
  ASSERT_EQ(triangles.getNumFaces(), 3);
  EXPECT_EQ(triangles.getNumVerts(), 5);
  expectNear(triangles.getVert(4), Point3(0, -1, 0));
  // The quad fans out from its first corner, 0 1 2 and then 0 2 3, and both halves keep its
  // material id.
  const DWORD corners[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}};
  const MtlID ids[3] = {0, 0, 1};
  for (int f = 0; f < 3; ++f) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(triangles.faces[f].v[c], corners[f][c]);
    EXPECT_EQ(triangles.faces[f].getMatID(), ids[f]);
    // Texture faces use the same indices as the faces here, since the model has one coordinate
    // pair for each point.
    EXPECT_EQ(triangles.tvFace[f].t[2], corners[f][2]);
  }
  EXPECT_EQ(triangles.faces[0].smGroup, 3u);
  EXPECT_EQ(triangles.tVerts[4], Point3(0.5f, 0.5f, 0));
  converted->DeleteMe();
  Mtl* material = node->GetMtl();
  ASSERT_TRUE(material);
  EXPECT_EQ(material->ClassID(), MULTI_CLASS_ID);
  ASSERT_EQ(material->NumSubMtls(), 2);
  EXPECT_STREQ(material->GetSubMtl(0)->GetName(), "Blue");
  EXPECT_STREQ(material->GetSubMtl(1)->GetName(), "Red");
  EXPECT_STREQ(static_cast<BitmapTex*>(material->GetSubMtl(1)->GetSubTexmap(1))->GetMapName(), "red.png");
  // The file's exponents, scaled into the host's 0 to 1.
  EXPECT_FLOAT_EQ(material->GetSubMtl(1)->GetShininess(), 0.5f);
  // 50 scales to 0.5, while 250 would scale to 2.5 and is capped at 1.
  EXPECT_FLOAT_EQ(material->GetSubMtl(0)->GetShininess(), 1.0f);
  Mtl* plain = scene->GetRootNode()->GetChildNode(1)->GetMtl();
  ASSERT_TRUE(plain);
  // With one material in use there is no Multi/Sub-Object material around it: the node holds the
  // standard material itself.
  EXPECT_EQ(plain->ClassID(), DMTL_CLASS_ID);
  EXPECT_STREQ(plain->GetName(), "Red");
}

// Nodes the file leaves unnamed are named after their parent and what they hold, apart from every other name;
// materials after their place.
TEST(ScenePresentation, UnnamedNodesGetUniqueNamesFromTheirParentAndKindAndMaterialsFromTheirPlace) {
  HostScene::SceneBuilder builder;
  HostScene::Material named, unnamed;
  named.name = "Named";
  // No face uses this material; it takes the first place so that the unnamed one is second and
  // becomes material2.
  builder.addMaterial(named);
  const int unnamedIndex = builder.addMaterial(unnamed);
  const int top = builder.addNode("");
  const int house = builder.addNode("House", top);
  HostScene::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  HostScene::Face triangle;
  triangle.corners = {0, 1, 2};
  triangle.material = unnamedIndex;
  mesh.faces = {triangle};
  const int meshIndex = builder.addMesh(mesh);
  builder.useMesh(builder.addNode("", house), meshIndex);
  builder.useMesh(builder.addNode("", house), meshIndex);
  builder.addNode("House_mesh3", house);
  builder.addNode("", house);
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  INode* group = scene->GetRootNode()->GetChildNode(0);
  EXPECT_STREQ(group->GetName(), "group1");
  INode* parent = group->GetChildNode(0);
  ASSERT_EQ(parent->NumberOfChildren(), 4);
  // Numbers start at 1 and count by kind under one parent: two meshes, then the name given in the
  // file, then the first group.
  const char* names[] = {"House_mesh1", "House_mesh2", "House_mesh3", "House_group1"};
  for (int c = 0; c < 4; ++c) EXPECT_STREQ(parent->GetChildNode(c)->GetName(), names[c]);
  ASSERT_TRUE(parent->GetChildNode(0)->GetMtl());
  EXPECT_STREQ(parent->GetChildNode(0)->GetMtl()->GetName(), "material2");
}

// Faces the file gives no material (the reader's made-up one) have none in the host: a mesh of only those has
// no material, and in a mesh with others their id lies past the sub-materials.
TEST(ScenePresentation, FacesWithoutAMaterialOfTheFilesHaveNone) {
  HostScene::SceneBuilder builder;
  HostScene::Material paint, madeUp;
  paint.name = "Paint";
  // The flag is what sets this material apart. One that merely lacks a name is still presented, as
  // material2 in the test above shows.
  madeUp.madeUp = true;
  const int paintIndex = builder.addMaterial(paint), madeUpIndex = builder.addMaterial(madeUp);
  HostScene::Mesh mixed;
  mixed.name = "Mixed";
  mixed.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  HostScene::Face painted, bare;
  painted.corners = bare.corners = {0, 1, 2};
  painted.material = paintIndex;
  bare.material = madeUpIndex;
  mixed.faces = {painted, bare};
  builder.useMesh(builder.addNode("Mixed"), builder.addMesh(mixed));
  HostScene::Mesh plain = mixed;
  plain.faces = {bare};
  builder.useMesh(builder.addNode("Plain"), builder.addMesh(plain));
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  INode* node = scene->GetRootNode()->GetChildNode(0);
  ASSERT_TRUE(node->GetMtl());
  // Paint still comes as a sub-material although it is the sole one, because the mesh also has a
  // face without a material. That face's id, 1, equals the number of sub-materials and so selects
  // none.
  EXPECT_EQ(node->GetMtl()->NumSubMtls(), 1);
  EXPECT_STREQ(node->GetMtl()->GetSubMtl(0)->GetName(), "Paint");
  Object* converted = node->EvalWorldState(0).obj->ConvertToType(0, TRIOBJ_CLASS_ID);
  ASSERT_TRUE(converted);
  Mesh& triangles = static_cast<TriObject*>(converted)->GetMesh();
  EXPECT_EQ(triangles.faces[0].getMatID(), 0);
  EXPECT_EQ(triangles.faces[1].getMatID(), 1);
  converted->DeleteMe();
  EXPECT_FALSE(scene->GetRootNode()->GetChildNode(1)->GetMtl());
}

// The file's normals turn into the host's frame with the points and are the mesh's specified normals; a vertex
// whose piece gave none takes the normal of its faces.
TEST(ScenePresentation, MeshesCarryTheFilesNormals) {
  HostScene::SceneBuilder builder;
  HostScene::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.normals = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, 0}};
  HostScene::Face triangle;
  triangle.corners = {0, 1, 2};
  mesh.faces = {triangle};
  builder.useMesh(builder.addNode("Smooth"), builder.addMesh(mesh));
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  Object* converted = scene->GetRootNode()->GetChildNode(0)->EvalWorldState(0).obj->ConvertToType(0, TRIOBJ_CLASS_ID);
  ASSERT_TRUE(converted);
  Mesh& triangles = static_cast<TriObject*>(converted)->GetMesh();
  triangles.buildNormals();
  ASSERT_TRUE(triangles.getRVertPtr(0)->rFlags & SPECIFIED_NORMAL);
  expectNear(triangles.getRVertPtr(0)->rn.getNormal(), Point3(0, -1, 0));
  // The same turn as for points: (0, 0.6, 0.8) becomes (0, -0.8, 0.6).
  expectNear(triangles.getRVertPtr(1)->rn.getNormal(), Point3(0, -0.8f, 0.6f));
  EXPECT_FALSE(triangles.getRVertPtr(2)->rFlags & SPECIFIED_NORMAL);
  converted->DeleteMe();
}

// Four file properties cover text, integer, boolean and real values, each of which keeps its type
// in the host. The caller's JBaseFilename wins over the file's base.j, and a property that the
// caller alone gives is added as text.
TEST(ScenePresentation, FilePropertiesMapDirectoriesFrameRateAndZone) {
  HostScene::SceneBuilder builder;
  builder.addNode("A", -1, at(1, 0, 0));
  builder.addNode("B");
  HostScene::Property text, number, flag, real;
  text.name = "JBaseFilename";
  text.text = "base.j";
  number.name = "JScale";
  number.type = HostScene::Property::Type::Integer;
  number.integer = 2;
  flag.name = "NoTextures";
  flag.type = HostScene::Property::Type::Boolean;
  flag.boolean = true;
  real.name = "Quality";
  real.type = HostScene::Property::Type::Real;
  real.real = 0.5;
  for (const HostScene::Property& p : {text, number, flag, real}) builder.addFileProperty(p);
  builder.setFrameRate(24);
  builder.setFolder("/scenes");
  std::unique_ptr<HostScene::Scene> model = builder.take();
  model->textureFolders = {"/scenes/textures"};
  MaxHost::PresentationOptions options;
  options.properties = {{"JBaseFilename", "other.j"}, {"DoBatchExport", ""}};
  options.zone = "ZONE_Main";
  options.mapDirectories = {"/maps"};
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, options);

  EXPECT_STREQ(property(*scene, "JBaseFilename")->pszVal, "other.j");
  EXPECT_EQ(property(*scene, "DoBatchExport")->vt, VT_LPSTR);
  EXPECT_EQ(property(*scene, "JScale")->vt, VT_I4);
  EXPECT_EQ(property(*scene, "JScale")->lVal, 2);
  EXPECT_EQ(property(*scene, "NoTextures")->vt, VT_BOOL);
  EXPECT_EQ(property(*scene, "Quality")->vt, VT_R8);
  // The directories come in the order of search: the scene's folder, its texture folders, then the
  // caller's.
  ASSERT_EQ(scene->GetMapDirCount(0), 3);
  EXPECT_STREQ(scene->GetMapDir(0, 0), "/scenes");
  EXPECT_STREQ(scene->GetMapDir(1, 0), "/scenes/textures");
  EXPECT_STREQ(scene->GetMapDir(2, 0), "/maps");
  // GetFrameRate and GetTicksPerFrame take no scene and answer for the current one, so this has to
  // come first.
  scene->makeCurrent();
  EXPECT_EQ(GetFrameRate(), 24);
  // A frame stays 160 ticks long at any of the rates these tests set, so a second has 24 * 160 =
  // 3840 ticks here, not 4800.
  EXPECT_EQ(GetTicksPerFrame(), 160);
  INode* root = scene->GetRootNode();
  // The zone node stands between the root and the file's top nodes. Both move under it, and A
  // keeps its world position, so the zone adds no offset of its own.
  ASSERT_EQ(root->NumberOfChildren(), 1);
  INode* zone = root->GetChildNode(0);
  EXPECT_STREQ(zone->GetName(), "ZONE_Main");
  ASSERT_EQ(zone->NumberOfChildren(), 2);
  expectNear(zone->GetChildNode(0)->GetNodeTM(0).GetTrans(), Point3(1, 0, 0));
}

// Makes a numeric connector member. An int argument such as 2 converts to double, but a literal 0
// would be ambiguous with the pointer overload below, so write 0.0.
HostScene::Property member(const char* name, double real) {
  HostScene::Property property;
  property.name = name;
  property.type = HostScene::Property::Type::Real;
  property.real = real;
  return property;
}

// Makes a text member; the type is left at the property's default, which is text.
HostScene::Property member(const char* name, const char* text) {
  HostScene::Property property;
  property.name = name;
  property.text = text;
  return property;
}

// parameterValue answers by number with an untyped pointer, so the caller must know which numbers
// are floats and which are text; null means the description lacks that member. The Class member
// picks the kind of connector, and one the host does not know, such as hinge, gives a plain Dummy.
TEST(ScenePresentation, ConnectorDescriptionsBecomeConnectorHelpersAnsweringTheirQueries) {
  HostScene::SceneBuilder builder;
  const int joint = builder.addNode("Joint"), stud = builder.addNode("Stud"), odd = builder.addNode("Odd");
  builder.node(joint).hasConnector = true;
  builder.node(joint).connector = {member("Class", "standard"), member("JointLength", 2),
                                   member("KeyElevation", 45)};
  builder.node(stud).hasConnector = true;
  builder.node(stud).connector = {member("Class", "lego"), member("RectWidth", 0.5), member("RectType", "2x4")};
  builder.node(odd).hasConnector = true;
  builder.node(odd).connector = {member("Class", "hinge")};
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  INode* root = scene->GetRootNode();
  auto connectorOf = [root](int index) {
    return dynamic_cast<ConnectorObject*>(root->GetChildNode(index)->EvalWorldState(0).obj);
  };
  ConnectorObject* standard = connectorOf(0);
  ASSERT_TRUE(standard);
  EXPECT_EQ(standard->ClassID(), STANDARD_CONNECTOR_CLASS_ID);
  EXPECT_EQ(standard->SuperClassID(), HELPER_CLASS_ID);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(standard->parameterValue(1)), 2.0f);
  EXPECT_EQ(standard->parameterValue(2), nullptr) << "a missing member";
  EXPECT_FLOAT_EQ(*static_cast<const float*>(standard->parameterValue(3)), 45.0f);
  EXPECT_EQ(standard->parameterValue(4), nullptr);
  ConnectorObject* brick = connectorOf(1);
  ASSERT_TRUE(brick);
  EXPECT_EQ(brick->ClassID(), LEGO_CONNECTOR_CLASS_ID);
  EXPECT_EQ(brick->parameterValue(1), nullptr);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(brick->parameterValue(2)), 0.5f);
  // The numbering belongs to the connector's class: 3 is a float for the standard connector and
  // text for this one.
  EXPECT_STREQ(static_cast<const char*>(brick->parameterValue(3)), "2x4");
  EXPECT_EQ(connectorOf(2), nullptr);
  EXPECT_EQ(root->GetChildNode(2)->EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID) << "another class is empty";
}

}  // namespace

namespace {

// Returns null for a node whose object is not a derived object, the kind that holds modifiers. It
// looks at GetObjectRef because EvalWorldState gives the evaluated mesh and would not show them.
// The superclass is checked first, as the static_cast does no check of its own.
Modifier* firstModifier(INode* node) {
  Object* reference = node->GetObjectRef();
  if (!reference || reference->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(reference)->GetModifier(0);
}

// The body holds the mesh and is also the parent of the joints. Its skin has three bone slots, the
// middle one empty, and three points: one wholly on the hip, one split 0.25 to 0.75 between hip
// and knee, and one without weights.
TEST(ScenePresentation, ASkinnedMeshGetsASkinModifierAndItsJointsBecomeBones) {
  HostScene::SceneBuilder builder;
  const int body = builder.addNode("Body");
  const int hip = builder.addNode("Hip", body);
  const int knee = builder.addNode("Knee", hip, at(0, 1, 0));
  HostScene::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
  HostScene::Face face;
  face.corners = {0, 1, 2};
  mesh.faces = {face};
  const int meshIndex = builder.addMesh(mesh);
  builder.useMesh(body, meshIndex);
  HostScene::Skin skin;
  skin.bones = {hip, -1, knee};
  skin.meshToBone.resize(3);
  // The outer list goes by mesh point. The first number of a pair is a bone slot, not a node
  // index: slot 2 is the knee.
  skin.weights = {{{0, 1.0f}}, {{0, 0.25f}, {2, 0.75f}}, {}};
  builder.addSkin(meshIndex, skin);
  std::unique_ptr<HostScene::Scene> model = builder.take();
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*model, {});
  INode* bodyNode = scene->GetRootNode()->GetChildNode(0);
  INode* hipNode = bodyNode->GetChildNode(0);
  INode* kneeNode = hipNode->GetChildNode(0);

  EXPECT_EQ(bodyNode->GetObjectRef()->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  EXPECT_EQ(bodyNode->EvalWorldState(0).obj->SuperClassID(), GEOMOBJECT_CLASS_ID) << "the mesh under the modifier";
  Modifier* modifier = firstModifier(bodyNode);
  ASSERT_TRUE(modifier);
  EXPECT_EQ(modifier->ClassID(), Class_ID(9815843, 87654));
  EXPECT_EQ(modifier->GetInterface(0x10001), nullptr);
  ISkin* skinInterface = static_cast<ISkin*>(modifier->GetInterface(I_SKIN));
  ASSERT_TRUE(skinInterface);
  ASSERT_EQ(skinInterface->GetNumBones(), 3);
  EXPECT_EQ(skinInterface->GetBone(0), hipNode);
  EXPECT_EQ(skinInterface->GetBone(1), nullptr) << "an empty slot keeps its place";
  EXPECT_EQ(skinInterface->GetBone(2), kneeNode);
  // Weights are offered for the node that carries the modifier; asking with one of its bones gives
  // null.
  EXPECT_EQ(skinInterface->GetContextInterface(hipNode), nullptr);
  ISkinContextData* points = skinInterface->GetContextInterface(bodyNode);
  ASSERT_TRUE(points);
  ASSERT_EQ(points->GetNumPoints(), 3);
  EXPECT_EQ(points->GetNumAssignedBones(0), 1);
  ASSERT_EQ(points->GetNumAssignedBones(1), 2);
  // Asks point 1 for its second bone; the answer is slot 2, the number that GetBone takes.
  EXPECT_EQ(points->GetAssignedBone(1, 1), 2);
  EXPECT_FLOAT_EQ(points->GetBoneWeight(1, 1), 0.75f);
  EXPECT_EQ(points->GetNumAssignedBones(2), 0);
  // Indices past the end are answered rather than being a fault: a bone past the last gives -1,
  // and a point past the last has 0 bones.
  EXPECT_EQ(points->GetAssignedBone(1, 2), -1);
  EXPECT_EQ(points->GetNumAssignedBones(3), 0);
  // Hip and Knee were added as empty nodes, which would otherwise be Dummy helpers. Being named by
  // the skin gives them Bone objects, which count as geometry.
  for (INode* bone : {hipNode, kneeNode}) {
    EXPECT_EQ(bone->EvalWorldState(0).obj->SuperClassID(), GEOMOBJECT_CLASS_ID);
    EXPECT_EQ(bone->EvalWorldState(0).obj->ClassID(), Class_ID(0x28BF6E8D, 0x2ECCA840));
  }
}

}  // namespace
