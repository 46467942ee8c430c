/*
 * Owns one SDL window and its OpenGL context, and translates size, full-screen and display queries
 * into SDL calls. create() starts the video system if needed, sets the context attributes, then
 * makes the window, the context and the swap interval in that order, undoing the earlier steps if
 * the window or context fails. The other methods rely on a fully built window, which holds because
 * create() returns nullptr otherwise. Display queries look up the window's current display each
 * time, so they follow it to another monitor.
 */
#include "engine/platform/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.hpp"

namespace eng {

// Plain handles without a destructor: freeing an Impl releases no SDL resource, so Window's
// destructor and the failure paths of create() do that explicitly.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // True only if create() started SDL video itself; video that was already running is left running
  // when the window closes.
  bool ownsVideo = false;
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
  // Torn down in reverse order of creation: the context, then the window it belongs to, then the
  // video system.
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::create(const WindowOptions& options) {
  auto impl = std::make_unique<Impl>();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      log::error("Window: the video system could not start: {}", SDL_GetError());
      return nullptr;
    }
    impl->ownsVideo = true;
  }
  // The input module pumps events; the window must not eat them, and games on phones and
  // desktops alike want the screen saver off while playing.
  SDL_DisableScreenSaver();
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, options.width), std::max(1, options.height), flags);
  if (!impl->window) {
    log::error("Window: could not be created: {}", SDL_GetError());
    // No Window exists yet, so its destructor will not run and the video system has to be stopped
    // here.
    if (impl->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    log::error("Window: no OpenGL 3.3 core context: {}", SDL_GetError());
    SDL_DestroyWindow(impl->window);
    if (impl->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent. A refusal is
  // not fatal; the window just runs without vsync.
  if (options.vsync && SDL_GL_SetSwapInterval(1) != 0)
    log::info("Window: vsync is not available with the \"{}\" video driver", SDL_GetCurrentVideoDriver());
  // The constructor is private, so std::make_unique cannot call it.
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

bool Window::fullScreen() const {
  // Counts both kinds of full screen: the desktop-sized one from setFullScreen and the mode change
  // from setSize.
  return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::setFullScreen(bool on) {
  // The desktop variant covers the screen at its present resolution, without changing the display
  // mode.
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log::warn("Window: full screen {} refused: {}", on ? "on" : "off", SDL_GetError());
}

void Window::setSize(int w, int h, bool full) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (full) {
    // A real mode change: pick the display mode closest to the request.
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, w, h, 0, nullptr}, got{};
    // The index is negative on failure; display 0 is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
    // The mode has to be set before the switch to full screen below. If no mode fits the request,
    // the window's earlier mode setting stays in force.
    if (SDL_GetClosestDisplayMode(display, &want, &got)) SDL_SetWindowDisplayMode(impl_->window, &got);
    if (SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN) != 0)
      log::warn("Window: full screen {}x{} refused: {}", w, h, SDL_GetError());
  } else {
    // Full screen is left first, so that the new size applies to an ordinary window.
    SDL_SetWindowFullscreen(impl_->window, 0);
    SDL_SetWindowSize(impl_->window, w, h);
  }
}

float Window::dpi() const {
  float ddpi = 0;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
  // Only the diagonal density is asked for; the null arguments skip the horizontal and vertical
  // ones.
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0.0f;
  return ddpi;
}

std::vector<DisplayMode> Window::displayModes() const {
  std::vector<DisplayMode> out;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
  // Negative on failure, in which case the loop does not run and the list stays empty.
  const int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
    DisplayMode d{m.w, m.h, m.refresh_rate};
    // SDL can list one size and rate several times with different pixel formats. DisplayMode drops
    // the format, so 1920 x 1080 at 60 Hz in two formats becomes one entry; SDL's order is kept.
    if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  }
  return out;
}

DisplayMode Window::currentDisplayMode() const {
  SDL_DisplayMode m{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
  // Falls back to the drawable size with an unknown refresh rate.
  if (SDL_GetCurrentDisplayMode(display, &m) != 0) return {drawableWidth(), drawableHeight(), 0};
  return {m.w, m.h, m.refresh_rate};
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  // The name is null while no video driver is running, and a std::string must not be built from
  // null.
  return d ? d : "";
}

}  // namespace eng
