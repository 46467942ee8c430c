// Figures of the home base and the mechanic's fuel offer.
//
// Each figure component sits on the object of its text and writes that text: `CashCounter` one
// resource of the career (refreshed in every frame the amount differs from the one shown),
// `BaseCostCounter` the upkeep of a mission with the planes, crew and pilots it is made of,
// `ExchangePrice` the yield of one exchange step and `FuelForMission` the fuel the planes set to
// fly will burn (both redrawn whenever their text is shown). `ResourceExchange` is what the
// exchange buttons of the resources window call: one exchange step of the career, stored at
// once when it went through.
//
// `FuelExchange` is the mechanic's offer, on some visits to the base of a seasoned advanced
// career, to buy back surplus fuel for gold; it speaks after the mechanic and the nurse, each
// of them waiting until the box before has been closed.
#pragma once

#include <string>

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class FuelExchange : public eng::Component {
  ENG_COMPONENT(FuelExchange, eng::Component)
 public:
  // Seconds after the fade-in before the offer (after the mechanic and the nurse).
  static constexpr double kDelay = 1.4;
  // Careers with this many finished missions or fewer are never asked.
  static constexpr int kMinFinishedMissions = 4;

  // What the mechanic buys from a store: `fuel` for `gold`; both 0 below 1500 fuel.
  struct Offer {
    int fuel = 0;
    int gold = 0;
    bool operator==(const Offer&) const = default;
  };
  [[nodiscard]] static Offer OfferFor(int fuelInStore);

  void start() override;

 private:
  eng::Task Ask();
};

class CashCounter : public eng::Component {
  ENG_COMPONENT(CashCounter, eng::Component)
 public:
  // The resource shown (exp shows as reputation). Not "type": a component's record in a scene
  // file names its class under that key.
  eCash cashType = eCash::gold;
  int cash = 0;  // run time: the amount last shown

  // Plain digits below 10000; from there on thousands with one decimal and the kilo suffix
  // (12345 shows "12.3" and the suffix).
  [[nodiscard]] static std::string GetFormattedValue(int value);

  void start() override;
  void update() override;

 private:
  void Show();
};

class BaseCostCounter : public eng::Component {
  ENG_COMPONENT(BaseCostCounter, eng::Component)
 public:
  int cash = 0;  // run time: the upkeep last shown

  // Upkeep, owned planes and crew/pilots, one per line.
  [[nodiscard]] static std::string Text();

  void start() override;
  void update() override;

 private:
  void Show();
};

class ExchangePrice : public eng::Component {
  ENG_COMPONENT(ExchangePrice, eng::Component)
 public:
  // Gold: one gold to fuel; silver: one gold to silver; fuel: five silver to fuel. Any other
  // kind leaves the text as the scene wrote it.
  eCash cashType = eCash::gold;

  // The rate text of a kind; empty for a kind without one.
  [[nodiscard]] static std::string RateText(eCash t);

  void onEnable() override;
};

class FuelForMission : public eng::Component {
  ENG_COMPONENT(FuelForMission, eng::Component)
 public:
  void onEnable() override;
};

class ResourceExchange : public eng::Component {
  ENG_COMPONENT(ResourceExchange, eng::Component)
 public:
  // One exchange step of kind i (as the career's Exchange) through the scene's career object;
  // a step that changed the career is saved at once. The basic mode keeps no silver or fuel, so
  // nothing is exchanged there.
  void Exchange(int i);
};
