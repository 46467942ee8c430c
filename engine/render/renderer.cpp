/*
 * Keeps one list of enabled renderers and gives each renderer its materials, mesh and bounds.
 * onEnable adds a renderer to the list, and onDisable or the destructor takes it out;
 * registryIndex_ is its slot there, or -1 while it is unlisted. Materials stay shared until
 * material() or materials() asks for own copies. A MeshRenderer finds its mesh through the
 * MeshFilter on its object and reuses its world bounds until an input changes.
 */
#include "engine/render/renderer.hpp"

#include "engine/render/graphics.hpp"

namespace eng {

ENG_REFLECT(Renderer) {
  t.field("materials", &Renderer::materials_);
  t.field("sortingOrder", &Renderer::sortingOrder);
}

ENG_REFLECT(MeshFilter) { t.field("mesh", &MeshFilter::mesh); }

ENG_REFLECT(MeshRenderer) {}

// ---- registry ----

namespace {
std::vector<Renderer*>& registryList() {
  static std::vector<Renderer*> list;
  return list;
}
}  // namespace

const std::vector<Renderer*>& RendererRegistry::all() { return registryList(); }

void RendererRegistry::add(Renderer& r) {
  if (r.registryIndex_ >= 0) return;
  auto& list = registryList();
  r.registryIndex_ = static_cast<int>(list.size());
  list.push_back(&r);
}

void RendererRegistry::remove(Renderer& r) {
  if (r.registryIndex_ < 0) return;
  auto& list = registryList();
  // Swap with the last entry: O(1), and the render step sorts anyway.
  Renderer* last = list.back();
  // With [A, B, C], removing A puts C in slot 0 and leaves [C, B]. If r is itself the last entry,
  // the next line gives it its old index back, so the reset to -1 has to come last.
  list[static_cast<std::size_t>(r.registryIndex_)] = last;
  last->registryIndex_ = r.registryIndex_;
  list.pop_back();
  r.registryIndex_ = -1;
}

// ---- Renderer ----

Renderer::~Renderer() { RendererRegistry::remove(*this); }

void Renderer::onEnable() { RendererRegistry::add(*this); }
void Renderer::onDisable() { RendererRegistry::remove(*this); }

bool Renderer::isVisible() const { return visibleFrame_ >= 0 && visibleFrame_ == Graphics::frameCount(); }

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  instanced_ = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_.front() = std::move(m);
  instanced_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  if (!instanced_) {
    // Copies replace the pointers in materials_ itself, so materialFor() and sharedMaterials() see
    // them too. Empty slots stay empty.
    for (auto& m : materials_) {
      if (!m) continue;
      auto copy = std::make_shared<Material>(*m);
      copy->name = m->name + " (Instance)";
      m = std::move(copy);
    }
    instanced_ = true;
  }
  return materials_;
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty()) return nullptr;
  return materials().front();
}

Material* Renderer::materialFor(int subMesh) const {
  if (materials_.empty()) return nullptr;
  // With two materials, sub-mesh 5 becomes min(5, 1) = 1 and sub-mesh -1 becomes 0.
  const auto i = std::min(static_cast<std::size_t>(std::max(0, subMesh)), materials_.size() - 1);
  return materials_[i].get();
}

// ---- MeshRenderer ----

const Mesh* MeshRenderer::drawMesh() const {
  MeshFilter* f = filter_.get();
  // The remembered filter counts only while it is on this object; otherwise it is looked up again.
  if (!f || &f->object() != &object()) {
    f = getComponent<MeshFilter>();
    filter_ = f;
  }
  return f ? f->mesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = drawMesh();
  const std::uint64_t tv = transform().changeVersion();
  const std::uint64_t mid = m ? m->id() : 0, mv = m ? m->version() : 0;
  // The id catches a swap to another mesh that happens to have the same version number.
  if (tv != boundsTransformVersion_ || mid != boundsMeshId_ || mv != boundsMeshVersion_) {
    bounds_ = m ? m->bounds().transformed(transform().localToWorldMatrix()) : Bounds{transform().position(), {}};
    boundsTransformVersion_ = tv;
    boundsMeshId_ = mid;
    boundsMeshVersion_ = mv;
  }
  return bounds_;
}

}  // namespace eng
