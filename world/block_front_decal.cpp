/*
 * Each activation reads the static PlayerPlanes::planeBody and passes the inverted block flag to
 * Show, which switches whichever of the two components the object has, so planeBody must be set
 * before the decal is activated.
 */
#include "world/block_front_decal.hpp"

#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "flight/plane_body.hpp"
#include "screens/player_planes.hpp"

ENG_REFLECT(BlockFrontDecal) {
  t.field("front", &BlockFrontDecal::front);
  t.field("side", &BlockFrontDecal::side);
}

void BlockFrontDecal::Show(bool b) {
  if (auto* r = getComponent<eng::Renderer>()) r->setEnabled(b);
  if (auto* c = getComponent<eng::MeshCollider>()) c->setEnabled(b);
}

void BlockFrontDecal::onEnable() {
  const PlaneBody* shown = PlayerPlanes::planeBody.get();
  if (!shown) return;
  if (front) Show(!shown->blockFrontDecal);
  if (side) Show(!shown->blockSideDecal);
}
