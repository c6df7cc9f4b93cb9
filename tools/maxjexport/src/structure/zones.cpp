// Zones and their environment: the fog and the scene ambient that the zone node's properties give.
#include "exporter_log.h"
#include "jexport.h"
#include "jmaths/color.h"
#include "maxsdk/inode.h"
#include "property_keys.h"

// A failed creation is returned as an invalid zone without an error, so the caller has to test it.
// The root is tagged along with a new zone because it comes into being with it.
J::Zone JExport::findOrCreateZone(const char* name) {
  J::Zone zone = J::Zone::find(name);
  if (zone.valid()) return zone;
  zone = J::Zone::create(name, J::Database());
  if (zone.valid()) {
    tagCreated(zone);
    tagCreated(zone.root());
  }
  return zone;
}

// The environment is made on the first request, under the zone's name, and found on the zone
// afterwards. An invalid zone gives an invalid environment silently.
J::Environment JExport::zoneEnvironment(const J::Zone& zone) {
  if (!zone.valid()) return J::Environment();
  J::Environment environment = zone.environment();
  if (environment.valid()) return environment;
  environment = J::Environment::create(zone.name(), J::Database());
  if (environment.valid()) {
    tagCreated(environment);
    // `zone` is const, so the setter is called on a copy; this relies on the copy referring to the
    // same engine zone.
    J::Zone(zone).setEnvironment(environment);
  } else {
    EXPORTER_ERROR("Failed to create environment for zone '%s'", static_cast<const char*>(zone.name()));
  }
  return environment;
}

// The environment is requested only after a value has been read, so a zone node without a readable
// fog or ambient property causes none to be made. A value that can't be read logs an error and the
// loop goes on.
void JExport::applyZoneEnvironment(const J::Zone& zone, INode* node) {
  const Utils::Ref<UDPBuffer> properties = userPropMgr->buffer(node);
  const Utils::String name = engineName(node);
  const char* zoneName = name;
  for (uint32_t i = 0; i < properties->count(); ++i) {
    const Utils::String& key = properties->key(i);
    float distance = 0;
    uint32_t colour = 0;
    // Both keys write the fog end, so when a node has both, the later pair stands.
    if (keyIs(kKeyFarClip, key) || keyIs(kKeyFogEnd, key)) {
      if (properties->floatValue(i, distance)) {
        zoneEnvironment(zone).setFogEnd(distance);
      } else {
        EXPORTER_ERROR("Zone '%s': failed to convert 'farClip/fogEnd' user property", zoneName);
      }
    } else if (keyIs(kKeyFogColor, key)) {
      if (properties->colorValue(i, colour)) {
        zoneEnvironment(zone).setFogColor(Maths::Color4b(colour));
      } else {
        EXPORTER_ERROR("Zone '%s': failed to convert 'fogColor' user property", zoneName);
      }
    } else if (keyIs(kKeyFogStart, key)) {
      if (properties->floatValue(i, distance)) {
        zoneEnvironment(zone).setFogStart(distance);
      } else {
        EXPORTER_ERROR("Zone '%s': failed to convert 'fogStart' user property", zoneName);
      }
    } else if (keyIs(kKeySceneAmbient, key)) {
      if (properties->colorValue(i, colour)) {
        // The channels as the numbers 0 to 255.
        const Maths::Color4b packed(colour);
        // A channel of 128 is passed as 128.0, not as about 0.5, and the fourth channel is left
        // out.
        zoneEnvironment(zone).setSceneAmbient(Maths::Vec3<float>(static_cast<float>(packed.red()),
                                                                 static_cast<float>(packed.green()),
                                                                 static_cast<float>(packed.blue())));
      } else {
        EXPORTER_ERROR("Zone '%s': failed to convert 'sceneAmbient' user property", zoneName);
      }
    }
  }
}
