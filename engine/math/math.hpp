// The whole engine math module.
#pragma once

#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/math/curve.hpp"
#include "engine/math/mat4.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/math/ray.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vec.hpp"
