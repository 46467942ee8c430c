// Ground scenery that looks busy without fighting: `Artillery`, a field gun that now and then
// plays its firing clip and muzzle blast (it fires no projectile), and `KeyedAnimation`, the
// small clip player it uses: each clip moves one object through keyed local positions and
// angles, straight-line between keys.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/fx_manager.hpp"

// Plays named clips of keyed local poses. A clip poses its object at every key's time, counted
// from Play, and in between mixes the two neighbouring keys; after its last key the object
// keeps that pose. Playing a clip again starts it over; one clip plays at a time.
class KeyedAnimation : public eng::Component {
  ENG_COMPONENT(KeyedAnimation, eng::Component)
 public:
  struct Key {
    float time = 0;        // seconds after Play
    eng::Vec3 position{};  // local position
    eng::Vec3 angles{};    // local Euler angles, degrees
    static void reflectStruct(eng::StructBuilder<Key>& b) {
      b.field("time", &Key::time);
      b.field("position", &Key::position);
      b.field("angles", &Key::angles);
    }
  };
  struct Clip {
    std::string name;
    eng::Ref<eng::SceneObject> target;  // the object it moves; none: the animation's own
    std::vector<Key> keys;              // by rising time
    static void reflectStruct(eng::StructBuilder<Clip>& b) {
      b.field("name", &Clip::name);
      b.field("target", &Clip::target);
      b.field("keys", &Clip::keys);
    }
  };

  std::vector<Clip> clips;

  // Starts the clip of that name from its first key; false (and nothing changes) when there is
  // none or it has no keys.
  bool Play(const std::string& name);
  // The name of the clip playing, empty when none plays.
  [[nodiscard]] std::string Playing() const;

  void awake() override;
  void update() override;

 private:
  void pose(const Clip& c, double t) const;
  int playing_ = -1;
  double started_ = 0;
};

class Artillery : public eng::Component {
  ENG_COMPONENT(Artillery, eng::Component)
 public:
  // The first shot comes this many seconds after creation, the next ones this far apart.
  static constexpr float kFirstMin = 15, kFirstMax = 25;
  static constexpr float kNextMin = 8, kNextMax = 20;

  eFX shootFX = eFX::artilleryShoot;    // the muzzle blast
  eng::Ref<eng::SceneObject> shootPos;  // the muzzle; none: the gun's own object
  eng::Ref<KeyedAnimation> anim;        // none: the gun fires without moving
  std::string shootAnimName = "shoot";  // the firing clip
  float time = 100000;                  // game time of the next shot

  void start() override;
  void update() override;
};
