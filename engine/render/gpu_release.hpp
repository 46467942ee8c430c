// Hands the ids of destroyed meshes and textures to the graphics backend, which
// frees their GPU copies at its next frame. Destruction may happen anywhere (a resource cache
// clearing, a material going away), but GPU objects may only be freed with the context
// current, so the ids wait in a queue. Internal to the render module.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::gpu {

enum class Kind { Mesh, Texture };

struct Released {
  Kind kind;
  std::uint64_t id;
};

// A new process-unique id (never 0, never reused).
[[nodiscard]] std::uint64_t nextId();
// Queues an id for release; ignored unless a GPU backend is listening.
void release(Kind kind, std::uint64_t id);
// Takes every queued id.
[[nodiscard]] std::vector<Released> drain();
// Turns queueing on while a GPU backend lives (the null backend keeps nothing).
void setListening(bool on);

}  // namespace eng::gpu
