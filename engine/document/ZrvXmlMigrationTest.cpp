/*
 * Runs tables of small documents through the migration and compares the saved text exactly, so
 * attribute order and untouched elements are checked along with the changes. The first table goes
 * through migrate and covers the choice by version, GUID and root name; the second calls the
 * auto-normals step directly and covers how a file name is found and read.
 */
#include "engine/document/ZrvXmlMigration.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Zorvane3D;

namespace {

// Writes without indentation or declaration so that the output can be compared with a one-line
// literal. The optional `result` receives what migrate returned.
std::string migrated(const std::string& text, bool* result = nullptr) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text.c_str())) << text;
  const bool outcome = ZrvXmlMigration::migrate(document.first_child());
  if (result) *result = outcome;
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// One element for each outcome: a Vehicle that loses its shadow attribute, a Model protected by
// `subModelNumber`, a Charictar that both steps change, and a Cube that neither touches.
constexpr const char* kLegacyBody =
    R"(<Vehicle castShadowsEnable="1"/><Model castShadowsEnable="1" subModelNumber="2"/>)"
    R"(<Charictar castShadowsEnable="1" fileName="12/walk.mesh"/><Cube castShadowsEnable="1"/>)";

}  // namespace

TEST(ZrvXmlMigration, versionTableCoversZeroOneAndTwo) {
  struct Case {
    std::string in;
    bool result;
    std::string out;
  };
  // The stamp's place differs between cases: a root without a version gets it appended, while an
  // existing one is overwritten where it stands, as before `guidId` in the third case.
  const Case cases[] = {
      // Version 0 without GUIDs: both steps, then the stamp.
      {std::string("<Quillmoor3D>") + kLegacyBody + "</Quillmoor3D>", true,
       R"(<Quillmoor3D formatVersion="2"><Vehicle/><Model castShadowsEnable="1" subModelNumber="2"/>)"
       R"(<Charictar fileName="12/walk.mesh" autoNormals="0"/><Cube castShadowsEnable="1"/></Quillmoor3D>)"},
      // Version 1: the cast-shadow step is already behind it.
      {std::string(R"(<Quillmoor3D formatVersion="1">)") + kLegacyBody + "</Quillmoor3D>", true,
       R"(<Quillmoor3D formatVersion="2"><Vehicle castShadowsEnable="1"/><Model castShadowsEnable="1" subModelNumber="2"/>)"
       R"(<Charictar castShadowsEnable="1" fileName="12/walk.mesh" autoNormals="0"/><Cube castShadowsEnable="1"/></Quillmoor3D>)"},
      // A document with GUIDs only gets the stamp.
      {std::string(R"(<Quillmoor3D formatVersion="1" guidId="g">)") + kLegacyBody + "</Quillmoor3D>", true,
       std::string(R"(<Quillmoor3D formatVersion="2" guidId="g">)") +
           R"(<Vehicle castShadowsEnable="1"/><Model castShadowsEnable="1" subModelNumber="2"/>)"
           R"(<Charictar castShadowsEnable="1" fileName="12/walk.mesh"/><Cube castShadowsEnable="1"/></Quillmoor3D>)"},
      // Version 2 and later are left alone.
      {R"(<Quillmoor3D formatVersion="2"><Vehicle castShadowsEnable="1"/></Quillmoor3D>)", false,
       R"(<Quillmoor3D formatVersion="2"><Vehicle castShadowsEnable="1"/></Quillmoor3D>)"},
      {R"(<Quillmoor3D formatVersion="3"/>)", false, R"(<Quillmoor3D formatVersion="3"/>)"},
      // Another root.
      {R"(<Game><Vehicle castShadowsEnable="1"/></Game>)", false, R"(<Game><Vehicle castShadowsEnable="1"/></Game>)"},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check below cannot pass unless the
    // helper has written to it.
    bool result = !c.result;
    EXPECT_EQ(migrated(c.in, &result), c.out) << c.in;
    EXPECT_EQ(result, c.result) << c.in;
  }
  // A null node cannot be written as text for the table, so it is passed directly.
  EXPECT_FALSE(ZrvXmlMigration::migrate(pugi::xml_node()));
}

TEST(ZrvXmlMigration, autoNormalsFollowTheNearestFileName) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The first case shows inheritance: the SubModel has no file of its own and takes "123/a.mesh"
  // from its parent. The nested Model with an empty `fileName` shows the reverse, as its own value
  // hides the parent's "5/a.mesh". A present `autoNormals` stays at 1, and a Cube is passed over
  // despite its numbered folder.
  const Case cases[] = {
      {R"(<Model fileName="123/a.mesh"><SubModel/></Model>)",
       R"(<Model fileName="123/a.mesh" autoNormals="0"><SubModel autoNormals="0"/></Model>)"},
      {R"(<Model fileName="models/a.mesh"/>)", R"(<Model fileName="models/a.mesh"/>)"},
      {R"(<Model fileName="a.mesh"/>)", R"(<Model fileName="a.mesh"/>)"},
      {R"(<Model fileName="99999999999/a.mesh"/>)", R"(<Model fileName="99999999999/a.mesh"/>)"},
      {R"(<Model fileName=" 42/a.mesh"/>)", R"(<Model fileName=" 42/a.mesh" autoNormals="0"/>)"},
      {R"(<Model fileName="-7x/a.mesh"/>)", R"(<Model fileName="-7x/a.mesh" autoNormals="0"/>)"},
      {R"(<Model fileName="5/a.mesh" autoNormals="1"/>)", R"(<Model fileName="5/a.mesh" autoNormals="1"/>)"},
      {R"(<Model fileName="5/a.mesh"><Model fileName=""/></Model>)",
       R"(<Model fileName="5/a.mesh" autoNormals="0"><Model fileName=""/></Model>)"},
      {R"(<Cube fileName="5/a.mesh"/>)", R"(<Cube fileName="5/a.mesh"/>)"},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(c.in));
    // Called without migrate, so these documents need neither the expected root name nor a
    // version.
    ZrvXmlMigration::disableAutoNormalsForLegacyModels(document.first_child());
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(out.str(), c.out) << c.in;
  }
}
