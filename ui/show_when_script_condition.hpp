// The argument of every condition callback: a component operation named "Condition_<...>" that
// an interface object's visibility condition asks by named message. The condition passes its
// parameter in `param` and reads the answer from `ret`; a receiver without the operation leaves
// it false.
#pragma once

#include <string>

struct ShowWhenScriptConditionResult {
  std::string param;  // the condition's callback parameter; empty by default
  bool ret = false;   // the answer
};
