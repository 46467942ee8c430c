// The authored objectives of a generated campaign: a mission template lists task templates, one
// per objective, each a component on a child object of the mission's object.
//
// Campaign templates hold mission templates in play order (missions of a user campaign are turned
// into the same form by the editor). The generator turns every task template into a runtime
// `Task` and, for most kinds, a squadron; the briefing and the editor name objectives with the
// text operations of `TaskTemplate`.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"

class TaskTemplate : public eng::Component {
  ENG_COMPONENT(TaskTemplate, eng::Component)
 public:
  // The objective's side. Named side here and in content: a component's type() and a file's
  // "type" key already name the component class.
  eTask side = eTask::ignoreEnemy;
  eqType eType = eqType::_____PLANES__;
  int num = 1;    // objects per wave
  int waves = 1;  // waves

  [[nodiscard]] bool IsOffensive() const { return side == eTask::destroyEnemy; }
  // GetTaskText(side, eType, false).
  [[nodiscard]] std::string GetText() const { return GetTaskText(side, eType, false); }

  // The side word, a blank and the kind's name. Without showIgnore the ignore sides give the
  // empty text; with it (names of template objects) they read "Enemy" and "Friend".
  [[nodiscard]] static std::string GetTaskText(eTask side, eqType kind, bool showIgnore = false);
  // The translated name of a kind; empty for a kind without one.
  [[nodiscard]] static std::string GetEqTypeText(eqType kind);
  // The briefing sentence key: "BD_" (destroy) or "BP_" (protect) and the kind's suffix, the
  // prefix alone for a kind without one; empty for the ignore sides.
  [[nodiscard]] static std::string GetTaskBriefing(eTask side, eqType kind);
  // Objective icon index, 0 to 3.
  [[nodiscard]] static int GetSymbol(eqType kind) { return eqTypeRow(kind).symbol; }

  // Authoring aid (message "UpdateName"): names the object after the objective; kinds up to the
  // bridge outside 35 to 71 (convoys, trains, the boat) add " <num>", and " x <waves>" for more
  // than one wave.
  void UpdateName();
};

class MissionTemplate : public eng::Component {
  ENG_COMPONENT(MissionTemplate, eng::Component)
 public:
  std::string briefing;  // translation key of a fixed briefing opening; empty for a generated one
  bool bombs = false;    // the briefing adds a bombing sentence
  // Child objects carrying a TaskTemplate, in order; the first decides the briefing opening and
  // whether the mission is offensive.
  std::vector<eng::Ref<eng::SceneObject>> tasks;

  // The task template of task i; none for an index outside the list or an object without one.
  [[nodiscard]] const TaskTemplate* GetTaskTemplate(int i) const;
  [[nodiscard]] int GetTasksNum() const;
  // Authoring aid (message "LoadTasks"): tasks = the children carrying a TaskTemplate, in child
  // order, each renamed; the mission's object is then named "Mission_" + the first task's name.
  void LoadTasks();
};
