#include "world/clouds.hpp"

// The cloud layers are not built yet: they come with the clouds' own issue, which fills these two
// entry points. The weather already calls them at the frames the clouds will be built in.
void DistantClouds::Create(int /*n*/) {}

void CloudArea::Create(int /*num*/) {}
