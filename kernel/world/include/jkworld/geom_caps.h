// The capability word that geoms and the bodies placing them share: which of the world's services (drawing,
// ray and overlap tests, bounds events, lighting, sound) an object takes part in. Its setters are virtual so
// that a stored geom can mark itself modified when a bit changes.
#pragma once

#include <cstdint>

#include "jkstore/described_class.h"
#include "jkworld/export.h"

class JKWORLD_API JtGeomCaps {
  JT_DESCRIBED_STRUCT(JtGeomCaps)

 public:
  static constexpr unsigned int kDisabled = 0x1;
  static constexpr unsigned int kVisible = 0x2;
  static constexpr unsigned int kIntersectable = 0x4;
  static constexpr unsigned int kCollider = 0x8;
  static constexpr unsigned int kCollidee = 0x10;
  static constexpr unsigned int kBoundsEvent = 0x20;
  static constexpr unsigned int kLightable = 0x40;
  static constexpr unsigned int kLightSource = 0x80;
  static constexpr unsigned int kPortal = 0x100;
  static constexpr unsigned int kAudible = 0x200;
  static constexpr unsigned int kListener = 0x400;
  static constexpr unsigned int kCollisionCaps = kCollider | kCollidee | kBoundsEvent;

  explicit JtGeomCaps(unsigned int caps = 0) : caps_(caps) {}
  JtGeomCaps(const JtGeomCaps& other) = default;
  JtGeomCaps& operator=(const JtGeomCaps& other) = default;
  virtual ~JtGeomCaps() = default;

  // Each setter changes its bit (setCaps the whole word) and returns 0.
  virtual unsigned int setVisible(bool on) { return setBit(kVisible, on); }
  virtual unsigned int setIntersectable(bool on) { return setBit(kIntersectable, on); }
  virtual unsigned int setCollider(bool on) { return setBit(kCollider, on); }
  virtual unsigned int setCollidee(bool on) { return setBit(kCollidee, on); }
  virtual unsigned int setBoundsEvent(bool on) { return setBit(kBoundsEvent, on); }
  virtual unsigned int setLightable(bool on) { return setBit(kLightable, on); }
  virtual unsigned int setDisabled(bool on) { return setBit(kDisabled, on); }
  virtual unsigned int setAudible(bool on) { return setBit(kAudible, on); }
  virtual unsigned int setListener(bool on) { return setBit(kListener, on); }
  virtual unsigned int setCaps(unsigned int caps) {
    caps_ = caps;
    return 0;
  }

  unsigned int caps() const { return caps_; }
  bool disabled() const { return (caps_ & kDisabled) != 0; }
  bool collisionCaps() const { return (caps_ & kCollisionCaps) != 0; }

 protected:
  unsigned int setBit(unsigned int bit, bool on) {
    caps_ = on ? caps_ | bit : caps_ & ~bit;
    return 0;
  }

 private:
  uint32_t caps_;
};
