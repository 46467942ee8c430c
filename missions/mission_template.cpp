/*
 * Turns an objective's side and kind into display text, a briefing key or an object name, and
 * gathers the task objects under a mission. LoadTasks walks the child objects, has each task
 * rename its own object through UpdateName and keeps a reference to that object. GetTaskTemplate
 * later resolves such a reference back to the component. The text functions are static, so they
 * work from a side and kind alone, without a template object.
 */
#include "missions/mission_template.hpp"

#include <algorithm>
#include <cstddef>

#include "core/trl.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

ENG_REFLECT(TaskTemplate) {
  t.field("side", &TaskTemplate::side);
  t.field("eType", &TaskTemplate::eType);
  t.field("num", &TaskTemplate::num);
  t.field("waves", &TaskTemplate::waves);
  t.message("UpdateName", &TaskTemplate::UpdateName);
}

ENG_REFLECT(MissionTemplate) {
  t.field("briefing", &MissionTemplate::briefing);
  t.field("bombs", &MissionTemplate::bombs);
  t.field("tasks", &MissionTemplate::tasks);
  t.message("LoadTasks", &MissionTemplate::LoadTasks);
}

std::string TaskTemplate::GetTaskText(eTask side, eqType kind, bool showIgnore) {
  std::string word;
  switch (side) {
    case eTask::destroyEnemy: word = Trl::Get("tDestroy"); break;
    case eTask::protectFriend: word = Trl::Get("tProtect"); break;
    case eTask::ignoreEnemy:
      if (!showIgnore) return {};
      word = "Enemy";
      break;
    case eTask::ignoreFriend:
      if (!showIgnore) return {};
      word = "Friend";
      break;
    default: return {};  // a side read from outside that names none of the four
  }
  return word + ' ' + GetEqTypeText(kind);
}

std::string TaskTemplate::GetEqTypeText(eqType kind) {
  const std::string_view key = eqTypeRow(kind).textKey;
  return key.empty() ? std::string() : Trl::Get(key);
}

std::string TaskTemplate::GetTaskBriefing(eTask side, eqType kind) {
  std::string key;
  if (side == eTask::destroyEnemy)
    key = "BD_";
  else if (side == eTask::protectFriend)
    key = "BP_";
  else
    return key;
  key += eqTypeRow(kind).briefing;
  return key;
}

void TaskTemplate::UpdateName() {
  std::string name = GetTaskText(side, eType, true);
  const int k = static_cast<int>(eType);
  // Kinds 34 and 72 get the numbers; 35, 71 and 102 do not. With num 4 and waves 2 the name gains
  // " 4 x 2", with one wave just " 4".
  if (k <= 101 && (k < 35 || k > 71)) {
    name += ' ' + std::to_string(num);
    if (waves > 1) name += " x " + std::to_string(waves);
  }
  object().setName(std::move(name));
}

const TaskTemplate* MissionTemplate::GetTaskTemplate(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= tasks.size()) return nullptr;
  const eng::SceneObject* o = tasks[static_cast<std::size_t>(i)].get();
  return o ? o->getComponent<TaskTemplate>() : nullptr;
}

// The cap keeps the count within int before the narrowing cast.
int MissionTemplate::GetTasksNum() const { return static_cast<int>(std::min<std::size_t>(tasks.size(), 1u << 30)); }

void MissionTemplate::LoadTasks() {
  // Clearing first lets a repeated run rebuild the list without duplicates.
  tasks.clear();
  for (eng::Transform* c : object().transform().children()) {
    auto* task = c->object().getComponent<TaskTemplate>();
    if (!task) continue;
    // Must run before the mission is named below, which copies the first task's fresh name.
    task->UpdateName();
    tasks.emplace_back(&c->object());
  }
  if (!tasks.empty()) object().setName("Mission_" + tasks.front()->name());
}
