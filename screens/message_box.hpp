// The modal message box of the home base: a text, the portrait of the nurse, the mechanic or
// the officer of the player's nation, and an OK button or Yes and No buttons.
//
// Callers show a box and then wait frame by frame while IsOpen() is true; the answer is the
// static flag `yes` (true only when Yes was pressed). The box component sits on the box's own
// object and hides it when created; its buttons close it by hiding that object. Laying the text
// out on the box's 3D text, the message-box colour style and the gamepad selection of Yes come
// with the interface toolkit; until then the box keeps the text it shows in `text`.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"

enum class ePortrait : int { nurse = 0, mechanic = 5, officer = 10 };

class MessageBox : public eng::Component {
  ENG_COMPONENT(MessageBox, eng::Component)
 public:
  // Portraits by kind + nation number (15 entries); entries may be empty.
  std::vector<eng::Ref<eng::SceneObject>> portraits;
  // OK, Yes and No, in this order.
  std::vector<eng::Ref<eng::SceneObject>> buttons;
  // The text the box shows (the given text followed by two line breaks).
  std::string text;

  // The box of the current scene, or none.
  static inline eng::Ref<MessageBox> instance;
  // The answer of the last box; valid once IsOpen() is false again.
  static inline bool yes = false;

  // Each shows the (translated) text at once and returns; a box already shown is replaced.
  // The officer of the career's nation with OK.
  static void Show(const std::string& t);
  // The officer with Yes and No.
  static void ShowYesNo(const std::string& t);
  // The nurse with OK.
  static void ShowNurse(const std::string& t);
  // The mechanic with OK.
  static void ShowMechanic(const std::string& t);
  // The mechanic with Yes and No.
  static void ShowMechanicYesNo(const std::string& t);
  // The box shown when the player lacks gold: "tNoGoldWarning", or the given text.
  static void ShowGoldInApp();
  static void ShowGoldInApp(const std::string& t);
  // A box exists and is shown.
  [[nodiscard]] static bool IsOpen();
  // Bound to the Yes button.
  void Yes() { yes = true; }

  // The portrait index shown for a kind in the current career.
  [[nodiscard]] static int PortraitIndex(ePortrait kind);
  static void resetStatics();

  void awake() override;

 private:
  static void ShowP(const std::string& t, ePortrait kind, bool question);
};
