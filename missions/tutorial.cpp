#include "missions/tutorial.hpp"

ENG_REFLECT(Tutorial) {}
