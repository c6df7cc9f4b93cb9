// Shaders and frame textures over the sample database: their stored maps or texture as their rows' children
// (one row for a shader whose two maps are one texture, none for temporary textures), and their snapshots
// over a table of writes: what each writes, whether the shader decides its blending again (its alpha mask
// turns on then, over a map that only cuts holes), how often the rows hear of changed children, and whether
// the snapshot still equals the object's; colours that pack to the same bytes compare equal; a frame
// texture made again from its snapshot, or not at all when its texture is gone.
#include <QtTest/QSignalSpy>

#include <functional>

#include "frame_texture/frame_texture_data.h"
#include "geometry_fixtures.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "scene_tree_support.h"
#include "shader/shader_data.h"

namespace JDataTest {
namespace {

// Collects the names in the order the builder gives its concepts and drops no repeats, so
// comparing the result checks the order of the rows and would show a texture listed twice.
QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].object().name())));
  }
  return names;
}

// The name of the object's concept, not of the object itself. The snapshots hold their maps and
// textures under this text, so the tests use it both to set such a field and to check one.
QString conceptName(const J::Object& object) {
  return QString::fromUtf8(static_cast<const char*>(J::Concept(object).name()));
}

class ShaderObjects : public SceneTree {
 protected:
  // Opens the sample and picks two textures that differ: PLANKS, which the sample already holds,
  // and GLOSS, made here in the same database so that it counts as stored and not as temporary.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base's SetUp returns only from that function and is no fatal failure, so the
    // assertion above lets it through. Without this check the sample would be opened for a test
    // that is already skipped.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    planks_ = J::Texture::find("PLANKS");
    gloss_ = J::Texture::create("GLOSS", 1, database_);
    ASSERT_TRUE(planks_.valid() && gloss_.valid());
  }

  // A texture whose one level is solid above and a hole below: its alpha only cuts holes.
  J::Texture holes(const char* name) { return textureWithHoles(database_, name); }
  // The diffuse map goes in at creation and the specular map afterwards. A default TextureEffect
  // in either place stands for no map.
  J::Shader shader(const char* name, const J::TextureEffect& diffuse, const J::TextureEffect& specular) {
    J::Shader made = J::Shader::create(name, diffuse, database_);
    made.setSpecularMap(specular);
    return made;
  }
  // The text returned when there is no builder keeps a missing builder from looking like an object
  // without children, which would let the cases that expect an empty list pass.
  static QStringList childrenOf(const J::Object& object) {
    JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(object);
    return builder ? namesOf(builder->children(object)) : QStringList{"no builder"};
  }

  J::Database database_;
  J::Texture planks_;
  J::Texture gloss_;
};

TEST_F(ShaderObjects, TheStoredMapsAndTextureAreChildrenOneRowForEqualMaps) {
  // No name and the transient database make this texture a temporary one. It serves below both as
  // a specular map and as a frame texture's texture.
  const J::Texture temporary = J::Texture::create(nullptr, 1, J::Database::transient());
  ASSERT_TRUE(temporary.valid());
  struct Case {
    const char* what;
    J::Object object;
    QStringList children;
  } cases[] = {
      {"the sample's shader", J::Shader::find("CRATE"), {"PLANKS"}},
      {"two maps, diffuse first", shader("two", gloss_, planks_), {"GLOSS", "PLANKS"}},
      {"equal maps", shader("equal", planks_, planks_), {"PLANKS"}},
      {"a specular map only", shader("shine", J::TextureEffect(), gloss_), {"GLOSS"}},
      {"a temporary specular map", shader("temp", gloss_, temporary), {"GLOSS"}},
      {"no maps", shader("bare", J::TextureEffect(), J::TextureEffect()), {}},
      {"a frame texture", J::FrameTexture::create("FLAMES", planks_, 2, 4, database_), {"PLANKS"}},
      {"a frame texture over a temporary texture", J::FrameTexture::create("SMOKE", temporary, 2, 2, database_), {}},
  };
  // The objects are made while the table is built, so all of them exist before the first is
  // checked. The lookups after the loop find them by the names given there.
  for (const Case& c : cases) {
    ASSERT_TRUE(c.object.valid()) << c.what;
    EXPECT_EQ(childrenOf(c.object), c.children) << c.what;
  }
  JEditor::FrameTextureData smoke;
  smoke.read(J::FrameTexture::find("SMOKE"), false);
  EXPECT_EQ(smoke.textureName(), "") << "a temporary texture is recorded as none";
  // The same result seen through the tree: the builder's single child for two equal maps must also
  // arrive as a single row, and the second column must carry the object's type.
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/Shaders/equal")), QStringList{"PLANKS"});
  EXPECT_EQ(row("J Data/Reusable assets/Shaders/equal")->text(1), "Shader");
  EXPECT_EQ(row("J Data/Reusable assets/FrameTextures/FLAMES")->text(1), "FrameTexture");
}

// Each case starts from its own shader with the map of holes, shininess 15 and the alpha mask off.
// It edits one snapshot, writes it back and compares the shader, the signals and a second snapshot
// with what the row expects.
TEST_F(ShaderObjects, TheSnapshotWritesWhatDiffersAndTheShaderDecidesItsBlendingOnceAfterIt) {
  using Fields = JEditor::ShaderData::Fields;
  const QString gloss = conceptName(gloss_);
  struct Case {
    const char* what;
    std::function<void(Fields&)> change;
    // What write must return: true if anything reached the shader. An edit can still give false,
    // as 15.0005 against 15 does, being within the tolerance, or a map name that finds no texture.
    bool written;
    // The alpha mask after the write: it turns on when the shader decides its blending again over its map of
    // holes, and stays off over any other diffuse map.
    bool masked;
    // Counts one signal for each map the write changes, not for each child row that results.
    int childrenChanged;
    // Looks at the shader after the write. For the rows that write nothing it shows that the old
    // value is still there, such as a shininess of exactly 15.
    std::function<bool(const J::Shader&)> holds;
  } cases[] = {
      {"nothing", [](Fields&) {}, false, false, 0, [](const J::Shader&) { return true; }},
      {"shininess within tolerance", [](Fields& f) { f.shininess += 0.0005f; }, false, false, 0,
       [](const J::Shader& s) { return s.shininess() == 15.0f; }},
      {"shininess beyond tolerance", [](Fields& f) { f.shininess += 0.5f; }, true, true, 0,
       [](const J::Shader& s) { return s.shininess() == 15.5f; }},
      {"two flags",
       [](Fields& f) {
         // Two flags in a single write: both must arrive, and the mask is on afterwards just as it
         // is after a single change.
         f.depthWriteDisable = true;
         f.additiveBlend = true;
       },
       true, true, 0, [](const J::Shader& s) { return s.depthWriteDisable() && s.additiveBlend(); }},
      {"a colour", [](Fields& f) { f.colours[JEditor::ShaderData::kEmissive] = Maths::Color4b(0xFF804020u); }, true,
       true, 0, [](const J::Shader& s) { return Maths::Color4b(s.emissiveColor()).value() == 0xFF804020u; }},
      {"the specular map only", [gloss](Fields& f) { f.specularMap = gloss; }, true, true, 1,
       [this](const J::Shader& s) { return J::Texture::cast(s.specularMap()) == gloss_; }},
      {"both maps",
       [gloss](Fields& f) {
         // Both maps become the same texture, so the shader ends with one child row, yet two
         // signals are expected. The mask stays off because the new diffuse map is no longer the
         // one with holes.
         f.diffuseMap = gloss;
         f.specularMap = gloss;
       },
       true, false, 2,
       [this](const J::Shader& s) { return s.diffuseMap() == gloss_ && s.specularMap() == gloss_; }},
      {"a map name that no longer resolves", [](Fields& f) { f.diffuseMap = "JtTexture$GONE"; }, false, false, 0,
       [](const J::Shader& s) { return J::Texture::cast(s.diffuseMap()) == J::Texture::find("HOLES"); }},
      {"an empty map name", [](Fields& f) { f.diffuseMap.clear(); }, true, false, 1,
       [](const J::Shader& s) { return !s.diffuseMap().valid(); }},
  };
  int made = 0;
  // The name matters: the row with the unresolved map name looks up HOLES to show that the diffuse
  // map was left alone. Its check runs only inside the loop, after this texture exists.
  const J::Texture holesMap = holes("HOLES");
  for (const Case& c : cases) {
    // A fresh name for each case, s0, s1 and so on, keeps one case's edits out of the next.
    J::Shader written = shader(("s" + std::to_string(made++)).c_str(), holesMap, J::TextureEffect());
    written.setShininess(15.0f);
    // Cleared after the map is in place, so that a mask found on after the write can only have
    // come from the write.
    written.setAlphaMask(false);
    JEditor::ShaderData snapshot;
    snapshot.read(written, false);
    // A second reading of the same state, left unedited as the reference for the last expectation
    // in the loop.
    JEditor::ShaderData before;
    before.read(written, false);
    c.change(snapshot.fields());
    // The spy is attached after the edit, so it counts only the signals that write sends.
    QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(snapshot.write(written, false), c.written) << c.what;
    EXPECT_EQ(written.alphaMask(), c.masked) << c.what;
    EXPECT_EQ(children.count(), c.childrenChanged) << c.what;
    EXPECT_TRUE(c.holds(written)) << c.what;
    // Equality is stricter than write: a shininess of 15.0005 or an unresolved map name writes
    // nothing but still leaves the snapshot different from the first reading. The row is picked by
    // its text through std::string, since comparing two char pointers would compare addresses.
    EXPECT_EQ(snapshot.equals(before), !c.written && c.what == std::string("nothing")) << c.what;
  }
}

// Scaled to 255, the channels 0.5, 0.5005 and 0.4998 give 127.5, 127.63 and 127.45, which share
// the whole part 127. The later 0.6 gives 153 and must count as a different colour.
TEST_F(ShaderObjects, ColoursThatPackToTheSameBytesAreEqual) {
  J::Shader shader = J::Shader::create("grey", J::TextureEffect(), database_);
  shader.setDiffuseColor(Maths::Vec4<float>(0.5f, 0.5f, 0.5f, 1.0f));
  JEditor::ShaderData first;
  first.read(shader, false);
  shader.setDiffuseColor(Maths::Vec4<float>(0.5005f, 0.5f, 0.4998f, 1.0f));
  JEditor::ShaderData second;
  second.read(shader, false);
  EXPECT_TRUE(first.equals(second));
  // The first snapshot holds 0.5 while the shader now holds 0.5005 and 0.4998, so write has to
  // compare the packed colours and not the floats.
  EXPECT_FALSE(first.write(shader, false)) << "the same bytes write nothing";
  shader.setDiffuseColor(Maths::Vec4<float>(0.6f, 0.5f, 0.5f, 1.0f));
  JEditor::ShaderData third;
  third.read(shader, false);
  EXPECT_FALSE(first.equals(third));

  JEditor::ShaderData made;
  // Read with true, as are the other snapshots here that later make their object again. Those that
  // are only compared or written pass false.
  made.read(shader, true);
  // The shader must be gone before create, so that the valid object found under the name "grey" is
  // the new one.
  shader.destroy();
  const J::Shader again = J::Shader::cast(made.create());
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(nameOf(again), "grey");
  EXPECT_FALSE(again.diffuseMap().valid());
  EXPECT_TRUE(made.find() == again);
}

// Each case starts from 2 rows and 4 columns over PLANKS. The second half destroys a frame texture
// and makes it again from its snapshot alone.
TEST_F(ShaderObjects, AFrameTextureSnapshotWritesItsGridAndItsTextureAndIsMadeAgainOverItsTexture) {
  const QString gloss = conceptName(gloss_);
  struct Case {
    const char* what;
    std::function<void(JEditor::FrameTextureData&)> change;
    bool written;
    int childrenChanged;
    // The rows expected after the write. Where only the columns change this stays 2, and the
    // change shows in what write returns.
    unsigned int rows;
    J::Texture texture;
  } cases[] = {
      {"rows only", [](JEditor::FrameTextureData& d) { d.setRows(3); }, true, 0, 3, planks_},
      {"columns only", [](JEditor::FrameTextureData& d) { d.setColumns(8); }, true, 0, 2, planks_},
      {"the texture only", [gloss](JEditor::FrameTextureData& d) { d.setTextureName(gloss); }, true, 1, 2, gloss_},
      {"a texture name that no longer resolves",
       [](JEditor::FrameTextureData& d) { d.setTextureName("JtTexture$GONE"); }, false, 0, 2, planks_},
      {"an empty texture name, which the run time refuses",
       [](JEditor::FrameTextureData& d) { d.setTextureName(QString()); }, false, 0, 2, planks_},
  };
  int made = 0;
  for (const Case& c : cases) {
    J::FrameTexture frames = J::FrameTexture::create(("F" + std::to_string(made++)).c_str(), planks_, 2, 4, database_);
    ASSERT_TRUE(frames.valid()) << c.what;
    JEditor::FrameTextureData snapshot;
    snapshot.read(frames, false);
    c.change(snapshot);
    // Attached after the edit, so a signal counted here comes from write. A new grid sends none,
    // because the texture is the only child.
    QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(snapshot.write(frames, false), c.written) << c.what;
    EXPECT_EQ(children.count(), c.childrenChanged) << c.what;
    EXPECT_EQ(frames.rows(), c.rows) << c.what;
    EXPECT_TRUE(frames.texture() == c.texture) << c.what;
  }

  // The rows come before the columns, and 4 by 2 is the reverse of the grid used in the table, so
  // a snapshot that swapped the two would show below.
  J::FrameTexture flames = J::FrameTexture::create("FLAMES", planks_, 4, 2, database_);
  JEditor::FrameTextureData recorded;
  recorded.read(flames, true);
  EXPECT_EQ(recorded.textureName(), conceptName(planks_));
  flames.destroy();
  const J::FrameTexture again = J::FrameTexture::cast(recorded.create());
  ASSERT_TRUE(again.valid()) << "made with the recorded texture, which the run time needs";
  EXPECT_EQ(nameOf(again), "FLAMES");
  EXPECT_EQ(again.rows(), 4u);
  EXPECT_EQ(again.columns(), 2u);
  EXPECT_TRUE(again.texture() == planks_);
  EXPECT_TRUE(recorded.find() == again);
  // The snapshot destroys the object that its own record leads to, here the one just made again,
  // and not the one it was first read from.
  recorded.destroy();
  EXPECT_FALSE(J::FrameTexture::find("FLAMES").valid());
  // Only the texture's name changes, so the failed create is due to it alone. The lookup at the
  // end checks that no half-made frame texture stays behind under the name.
  recorded.setTextureName("JtTexture$GONE");
  EXPECT_FALSE(recorded.create().valid()) << "nothing without its texture";
  EXPECT_FALSE(J::FrameTexture::find("FLAMES").valid());
}

}  // namespace
}  // namespace JDataTest
