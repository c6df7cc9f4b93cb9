/*
 * Creates a media object through the class factory and checks that a property holds one kind at a
 * time, that lookups fail on a wrong kind or a differently cased name, and that null names are
 * refused. The steps build on one object, so their order matters, and the reference counts are
 * checked at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "jcom/factory_manager.h"
#include "jnet/file_component.h"
#include "jnet/media_object.h"

namespace {

Net::MediaObject* createMedia() {
  Net::MediaObject* media = nullptr;
  EXPECT_EQ(Com::FactoryManager::createInstance(Net::kMediaObjectClassId, nullptr, Net::MediaObject::iid,
                                                reinterpret_cast<void**>(&media), Net::kLibraryName),
            Com::kOk);
  // The new object comes with one reference, which the caller must release.
  return media;
}

TEST(MediaObject, JcomMakesAnEmptyObjectThatKeepsTextAndNumberProperties) {
  Net::MediaObject* media = createMedia();
  ASSERT_NE(media, nullptr);
  Utils::String text;
  unsigned int number = 7;
  EXPECT_FALSE(media->getTextProperty("Content-Type", text));
  EXPECT_FALSE(media->getNumberProperty("Content-Length", number));

  EXPECT_EQ(media->setTextProperty("Content-Type", "image/png"), Com::kOk);
  EXPECT_EQ(media->setNumberProperty("Content-Length", 4096), Com::kOk);
  ASSERT_TRUE(media->getTextProperty("Content-Type", text));
  EXPECT_EQ(std::string(text), "image/png");
  ASSERT_TRUE(media->getNumberProperty("Content-Length", number));
  EXPECT_EQ(number, 4096u);
  EXPECT_FALSE(media->getNumberProperty("Content-Type", number)) << "a text is not a number";
  EXPECT_FALSE(media->getTextProperty("Content-Length", text)) << "a number is not a text";
  EXPECT_FALSE(media->getTextProperty("content-type", text)) << "names are compared exactly";

  EXPECT_EQ(media->setNumberProperty("Content-Type", 3), Com::kOk);
  EXPECT_FALSE(media->getTextProperty("Content-Type", text)) << "a setter replaces the property's kind";
  EXPECT_EQ(media->setTextProperty(nullptr, "x"), Com::kInvalidArgument);
  EXPECT_EQ(media->setNumberProperty(nullptr, 1), Com::kInvalidArgument);

  // Asking for the base interface adds a second reference, so the first release leaves 1 and the
  // last leaves 0.
  Com::Unknown* unknown = nullptr;
  EXPECT_EQ(media->queryInterface(Com::Unknown::iid, reinterpret_cast<void**>(&unknown)), Com::kOk);
  EXPECT_EQ(unknown->release(), 1u);
  EXPECT_EQ(media->release(), 0u);
}

}  // namespace
