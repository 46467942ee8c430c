// BaseLocation: the home base's world by nation. It lives in the base scene and is kept across
// scene loads, so a home-base mission and the terrain of the home base find it later.
//
// Both lists are indexed by `eNation` (us 0, en 1, rus 2, ger 3, jap 4): the home base's forest
// template and its location template for each nation. A second copy (the base scene loaded
// again) removes its object; the first one stays the instance.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class Template;
}
enum class eNation : int;

class BaseLocation : public eng::Component {
  ENG_COMPONENT(BaseLocation, eng::Component)
 public:
  std::vector<std::shared_ptr<eng::Template>> forestTemplate;
  std::vector<std::shared_ptr<eng::Template>> locationTemplate;

  static inline eng::Ref<BaseLocation> instance;

  void awake() override;
  void onDestroy() override;

  // The entries of the player's nation (`Player::nation`); none without an instance, for a
  // nation outside the lists or where the content left the entry empty.
  [[nodiscard]] static std::shared_ptr<eng::Template> GetForestTemplate();
  [[nodiscard]] static std::shared_ptr<eng::Template> GetBaseLocationTemplate();

  static void resetStatics() { instance = nullptr; }
};
