// OpenGL 3.3 core backend. Every GL call of the engine lives in this file.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gpu_release.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"

namespace eng {
namespace {

// Vertex attribute slots, bound by name before linking so every program agrees.
constexpr GLuint kPosition = 0, kNormal = 1, kTangent = 2, kUv = 3, kUv2 = 4, kColor = 5;
// Position, normal, tangent, uv, second uv and colour: 18 floats, or 72 bytes, per vertex.
constexpr int kFloatsPerVertex = 3 + 3 + 4 + 2 + 2 + 4;

// Drawn for shaders that are missing or do not compile: loud magenta, so it gets noticed.
constexpr const char* kErrorVert = R"(#version 330 core
in vec3 eng_Position;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
void main() { gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0); }
)";
constexpr const char* kErrorFrag = R"(#version 330 core
precision highp float;
out vec4 eng_FragColor;
void main() { eng_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";
// A plain copy for blits and texture draws without a material.
constexpr const char* kCopyVert = R"(#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
uniform mat4 eng_Model;
out vec2 vUv;
void main() { vUv = eng_Uv; gl_Position = eng_Model * vec4(eng_Position, 1.0); }
)";
constexpr const char* kCopyFrag = R"(#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 eng_FragColor;
void main() { eng_FragColor = texture(_MainTex, vUv); }
)";

// One active uniform that applyMaterial fills. For arrays the name has no "[0]" and size holds the
// element count.
struct Uniform {
  std::string name;
  GLint location = -1;
  GLenum type = 0;
  GLint size = 1;
  const ShaderParam* param = nullptr;  // the shader's declaration (defaults)
  GLint stLocation = -1;               // "<name>_ST" for textures
};

// A location of -1 means the linked program does not use that uniform, and the draw code then
// skips setting it.
struct Program {
  GLuint id = 0;
  GLint model = -1, view = -1, projection = -1, cameraPos = -1, ambient = -1;
  std::vector<Uniform> uniforms;
  bool ok = false;
};

// The version is that of the mesh at its last upload; a different one makes meshFor refill the
// same GL objects.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint64_t version = 0;
  std::vector<std::pair<GLsizei, std::size_t>> ranges;  // (count, byte offset) per sub-mesh
};

// Filter and wrap are stored beside the version because textureFor compares them separately and
// can apply a change without sending the pixels again.
struct GpuTexture {
  GLuint id = 0;
  std::uint64_t version = 0;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Repeat;
  bool mipmaps = false;
};

// depth stays 0 for a render texture without a depth buffer, and the release code tests for that.
struct GpuTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  std::uint64_t version = 0;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Repeat;
};

// Only ever sets ok to false, so one flag can collect the outcome of both stages. The shader
// object is returned even after a failure, and link() deletes it.
GLuint compile(GLenum kind, const std::string& src, const std::string& name, bool& ok) {
  GLuint s = glCreateShader(kind);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint status = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &status);
  if (!status) {
    char info[2048] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log::error("Shader \"{}\" ({}): {}", name, kind == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
    ok = false;
  }
  return s;
}

// Acts on the texture currently bound to target, so bind first. Magnification has no mipmap modes.
// The mipmap modes for minification are chosen only when mipmaps exist, because a texture without
// them would be incomplete and not sample properly; Trilinear then behaves like Bilinear.
void setFilter(GLenum target, FilterMode f, WrapMode w, bool mipmaps) {
  const GLint mag = f == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  GLint min = mag;
  if (mipmaps)
    min = f == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
          : f == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                      : GL_LINEAR_MIPMAP_LINEAR;
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
  const GLint wrap = w == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

// The GL side of engine objects, cached by their ids. Entries are made on first use by programFor,
// meshFor, targetFor, textureFor and cubeFor; releaseDead drops those of meshes and textures,
// while programs stay until the backend is destroyed.
struct GlRenderBackend::Impl {
  Window* window = nullptr;
  std::unordered_map<std::uint64_t, Program> programs;  // by shader id
  Program errorProgram, copyProgram;
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::unordered_map<std::uint64_t, GpuTexture> textures;
  std::unordered_map<std::uint64_t, GpuTarget> targets;
  // Meshes already warned about, so one that is uploaded again and again logs its mismatched
  // arrays once.
  std::unordered_set<std::uint64_t> warnedMeshes;
  // What an unset sampler2D reads. White leaves a colour unchanged when a shader multiplies by it.
  GLuint white = 0;
  GLuint blackCube = 0;            // what an unset samplerCube reads
  std::shared_ptr<Mesh> unitQuad;  // -0.5..0.5, for blits and texture draws
  // Set by beginFrame and used as the target size whenever the window is drawn into.
  int screenWidth = 0, screenHeight = 0;
  // Where blits without a destination and texture draws go; null means the window. The pointer is
  // not owned.
  RenderTexture* immediate = nullptr;

  // Per-draw state cache, so consecutive draws of one material change little.
  GLuint boundProgram = 0;
  // -1 matches no real value, so the first setState call issues every setting. Code that changes
  // one of these GL states directly must update its field too, or a later setState may skip a
  // needed call.
  int blend = -1, zwrite = -1, cull = -1;

  // Compiles both stages, links them and collects the uniforms. On failure the result has id 0 and
  // ok false, and the reason has been logged. decl supplies parameter defaults and may be null, as
  // it is for the built-in programs.
  Program link(const std::string& name, const std::string& vs, const std::string& fs, const Shader* decl) {
    Program p;
    bool ok = true;
    GLuint v = compile(GL_VERTEX_SHADER, vs, name, ok);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, ok);
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glBindAttribLocation(p.id, kPosition, "eng_Position");
    glBindAttribLocation(p.id, kNormal, "eng_Normal");
    glBindAttribLocation(p.id, kTangent, "eng_Tangent");
    glBindAttribLocation(p.id, kUv, "eng_Uv");
    glBindAttribLocation(p.id, kUv2, "eng_Uv2");
    glBindAttribLocation(p.id, kColor, "eng_Color");
    glLinkProgram(p.id);
    // GL keeps attached shaders alive until the program goes, so they can be marked for deletion
    // now, whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint status = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &status);
    if (!status) {
      char info[2048] = {};
      glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
      log::error("Shader \"{}\" does not link: {}", name, info);
      ok = false;
    }
    if (!ok) {
      glDeleteProgram(p.id);
      p.id = 0;
      return p;
    }
    p.model = glGetUniformLocation(p.id, "eng_Model");
    p.view = glGetUniformLocation(p.id, "eng_View");
    p.projection = glGetUniformLocation(p.id, "eng_Projection");
    p.cameraPos = glGetUniformLocation(p.id, "eng_CameraPos");
    p.ambient = glGetUniformLocation(p.id, "eng_Ambient");
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char buf[256];
      GLsizei len = 0;
      Uniform u;
      glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof buf, &len, &u.size, &u.type, buf);
      u.name.assign(buf, static_cast<std::size_t>(len));
      // GL reports an array as "name[0]". Cutting at the bracket gives the plain name that
      // materials and shader declarations are searched by.
      if (auto br = u.name.find('['); br != std::string::npos) u.name.resize(br);
      // Uniforms starting with "eng_" are set by the draw code itself, and a "_ST" uniform is
      // written together with its texture.
      if (u.name.starts_with("eng_") || u.name.ends_with("_ST")) continue;
      u.location = glGetUniformLocation(p.id, u.name.c_str());
      // Members of uniform blocks are active but have no location, so they cannot be set one by
      // one.
      if (u.location < 0) continue;
      u.param = decl ? decl->param(u.name) : nullptr;
      if (u.type == GL_SAMPLER_2D) u.stLocation = glGetUniformLocation(p.id, (u.name + "_ST").c_str());
      p.uniforms.push_back(std::move(u));
    }
    p.ok = true;
    return p;
  }

  // Failures are stored as well, so a broken shader is compiled and logged once, not on every
  // draw. The references stay valid when the map grows, which lets executePass compare programs by
  // address.
  Program& programFor(const Shader& s) {
    auto it = programs.find(s.id());
    if (it != programs.end()) return it->second.ok ? it->second : errorProgram;
    Program p;
    if (s.isSupported()) p = link(s.name(), s.vertexSource(), s.fragmentSource(), &s);
    auto& stored = programs.emplace(s.id(), std::move(p)).first->second;
    return stored.ok ? stored : errorProgram;
  }

  // Uploads a mesh on first use and again when its version changes. Attributes are interleaved in
  // one vertex buffer, and the sub-meshes share one index buffer.
  GpuMesh& meshFor(const Mesh& m) {
    GpuMesh& g = meshes[m.id()];
    if (g.vao && g.version == m.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    g.version = m.version();
    const std::size_t n = m.vertices().size();
    // An attribute array is used only when it has one entry per vertex. An empty one is skipped
    // silently; 3 normals for 4 vertices cause a warning and the default is used.
    auto fits = [&](std::size_t size, const char* what) {
      if (size == 0 || size == n) return size == n;
      if (warnedMeshes.insert(m.id()).second)
        log::warn("Mesh \"{}\": {} {} for {} vertices; drawn without them", m.name, size, what, n);
      return false;
    };
    const bool hasN = fits(m.normals().size(), "normals"), hasT = fits(m.tangents().size(), "tangents");
    const bool hasUv = fits(m.uv().size(), "uvs"), hasUv2 = fits(m.uv2().size(), "second uvs");
    const bool hasC = fits(m.colors().size(), "colours");
    std::vector<float> data(n * kFloatsPerVertex);
    for (std::size_t i = 0; i < n; ++i) {
      float* d = &data[i * kFloatsPerVertex];
      const Vec3& p = m.vertices()[i];
      // Missing attributes get fixed values, so the vertex layout is the same for every mesh and
      // shaders can read any attribute.
      const Vec3 nr = hasN ? m.normals()[i] : Vec3{0, 0, -1};
      const Vec4 t = hasT ? m.tangents()[i] : Vec4{1, 0, 0, 1};
      const Vec2 uv = hasUv ? m.uv()[i] : Vec2{};
      const Vec2 uv2 = hasUv2 ? m.uv2()[i] : Vec2{};
      const Color c = hasC ? m.colors()[i] : Color::white();
      const float v[kFloatsPerVertex] = {p.x, p.y,  p.z,  nr.x,  nr.y,  nr.z, t.x, t.y, t.z,
                                         t.w, uv.x, uv.y, uv2.x, uv2.y, c.r,  c.g, c.b, c.a};
      std::memcpy(d, v, sizeof v);
    }
    std::vector<std::uint32_t> idx;
    g.ranges.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) {
      const auto& list = m.indices(s);
      const std::size_t start = idx.size();
      // Incomplete triangles at the end are dropped, so 7 indices give 2 triangles. A triangle
      // with an index outside the vertex array is left out as a whole, since drawing it would read
      // past the vertex buffer.
      for (std::size_t t = 0; t + 2 < list.size(); t += 3)
        if (list[t] < n && list[t + 1] < n && list[t + 2] < n)
          idx.insert(idx.end(), {list[t], list[t + 1], list[t + 2]});
      // Counts are in indices, offsets in bytes. After a first sub-mesh of 6 indices, the second
      // starts at byte 24. An empty sub-mesh still gets an entry, so positions in ranges match
      // sub-mesh numbers.
      g.ranges.emplace_back(static_cast<GLsizei>(idx.size() - start), start * sizeof(std::uint32_t));
    }
    // The vertex array must be bound first because it records the index buffer binding and the
    // attribute pointers set below.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // Offsets are given in floats: uv starts after 3 + 3 + 4 = 10 floats, at byte 40. The pointer
    // refers to the buffer bound to GL_ARRAY_BUFFER at the time of the call.
    auto attrib = [&](GLuint slot, int count, int offsetFloats) {
      glEnableVertexAttribArray(slot);
      glVertexAttribPointer(slot, count, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetFloats) * sizeof(float)));
    };
    attrib(kPosition, 3, 0);
    attrib(kNormal, 3, 3);
    attrib(kTangent, 4, 6);
    attrib(kUv, 2, 10);
    attrib(kUv2, 2, 12);
    attrib(kColor, 4, 14);
    // Unbound so that later index buffer bindings are not recorded into this mesh.
    glBindVertexArray(0);
    return g;
  }

  // Returns the framebuffer of a render texture, made on first use. A new version, such as one
  // from a changed size, deletes the old GL objects and builds new ones.
  GpuTarget& targetFor(const RenderTexture& rt) {
    GpuTarget& t = targets[rt.id()];
    if (t.fbo && t.version == rt.version()) return t;
    if (t.fbo) {
      glDeleteFramebuffers(1, &t.fbo);
      glDeleteTextures(1, &t.color);
      if (t.depth) glDeleteRenderbuffers(1, &t.depth);
      // Clears the deleted names. Otherwise a version without depth would keep the old
      // renderbuffer name and delete it a second time later.
      t = {};
    }
    t.version = rt.version();
    t.width = rt.width();
    t.height = rt.height();
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    // A null pointer allocates storage without filling it; the contents are undefined until
    // something clears or draws into the target.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setFilter(GL_TEXTURE_2D, rt.filter, rt.wrap, false);
    t.filter = rt.filter;
    t.wrap = rt.wrap;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    // Without a depth attachment the depth test passes for every fragment, so such targets show
    // items in draw order.
    if (rt.hasDepth()) {
      glGenRenderbuffers(1, &t.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    // Only logged: the target is still returned and stays cached, so the message is not repeated
    // for this version.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log::error("Render texture \"{}\" ({}x{}) cannot be drawn into", rt.name, t.width, t.height);
    return t;
  }

  // The GL texture to sample for a texture (a render texture's colour image, or an upload).
  GLuint textureFor(const Texture* tex) {
    if (!tex) return white;
    if (tex->isRenderTexture()) {
      const auto& rt = static_cast<const RenderTexture&>(*tex);
      GpuTarget& t = targetFor(rt);
      // Sampling settings may change without a new version, so they are compared here and applied
      // without rebuilding the target.
      if (t.filter != rt.filter || t.wrap != rt.wrap) {
        glBindTexture(GL_TEXTURE_2D, t.color);
        setFilter(GL_TEXTURE_2D, rt.filter, rt.wrap, false);
        t.filter = rt.filter;
        t.wrap = rt.wrap;
      }
      return t.color;
    }
    // A cube texture given to a plain sampler reads as no texture.
    if (tex->isCubemap()) return white;
    const auto& t2 = static_cast<const Texture2D&>(*tex);
    GpuTexture& g = textures[t2.id()];
    // A new entry has version 0, which a texture's own version might equal, so freshness is tested
    // separately.
    const bool fresh = !g.id;
    if (fresh) glGenTextures(1, &g.id);
    if (fresh || g.version != t2.version()) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      // By default GL expects rows to start at multiples of 4 bytes. An RGB24 image 5 pixels wide
      // has rows of 15 bytes and would be read skewed; narrow R8 images have the same problem.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      GLint internal = GL_RGBA8;
      GLenum format = GL_RGBA;
      if (t2.format() == TextureFormat::RGB24) internal = GL_RGB8, format = GL_RGB;
      // A single-channel texture samples as (r, 0, 0, 1), so shaders have to take the value from
      // red.
      if (t2.format() == TextureFormat::R8) internal = GL_R8, format = GL_RED;
      glTexImage2D(GL_TEXTURE_2D, 0, internal, t2.width(), t2.height(), 0, format, GL_UNSIGNED_BYTE, t2.data().data());
      // The smaller levels are derived from level 0, so they are generated again after each
      // upload.
      if (t2.mipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
      g.version = t2.version();
      g.mipmaps = t2.mipmaps();
      setFilter(GL_TEXTURE_2D, t2.filter, t2.wrap, g.mipmaps);
      g.filter = t2.filter;
      g.wrap = t2.wrap;
    } else if (g.filter != t2.filter || g.wrap != t2.wrap) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      setFilter(GL_TEXTURE_2D, t2.filter, t2.wrap, g.mipmaps);
      g.filter = t2.filter;
      g.wrap = t2.wrap;
    }
    return g.id;
  }

  // The GL cube texture to sample for a texture: its upload for a Cubemap, black for anything
  // else (or none). Face f goes to the GL face f: both number +X, -X, +Y, -Y, +Z, -Z, and a face's
  // row 0 is the first row given, which is what makes a lookup along cubeTexelDirection(f, i, j)
  // land on texel (i, j).
  GLuint cubeFor(const Texture* tex) {
    if (!tex || !tex->isCubemap()) return blackCube;
    const auto& c = static_cast<const Cubemap&>(*tex);
    GpuTexture& g = textures[c.id()];
    const bool fresh = !g.id;
    if (fresh) glGenTextures(1, &g.id);
    // Wrap is not compared because cube textures are always clamped. A changed filter alone skips
    // the face uploads below.
    if (fresh || g.version != c.version() || g.filter != c.filter) {
      glBindTexture(GL_TEXTURE_CUBE_MAP, g.id);
      if (fresh || g.version != c.version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool rgb = c.format() == TextureFormat::RGB24;
        for (int f = 0; f < kCubeFaceCount; ++f)
          glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, rgb ? GL_RGB8 : GL_RGBA8, c.size(),
                       c.size(), 0, rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, c.faceData(f).data());
        if (c.mipmaps()) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        g.version = c.version();
        g.mipmaps = c.mipmaps();
      }
      setFilter(GL_TEXTURE_CUBE_MAP, c.filter, WrapMode::Clamp, g.mipmaps);
      // setFilter covers S and T only; a cube texture has a third coordinate.
      glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
      g.filter = c.filter;
      g.wrap = WrapMode::Clamp;
    }
    return g.id;
  }

  // Binds a render texture, or the window when rt is null, and reports its size in pixels. The
  // viewport is left for the caller to set.
  void bindTarget(RenderTexture* rt, int& w, int& h) {
    if (rt) {
      GpuTarget& t = targetFor(*rt);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      w = t.width;
      h = t.height;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      w = screenWidth;
      h = screenHeight;
    }
  }

  // Issues only the GL calls whose value differs from the cached one.
  void setState(BlendMode b, bool depthWrite, bool cullBack) {
    const int bi = static_cast<int>(b);
    if (bi != blend) {
      blend = bi;
      if (b == BlendMode::Off) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        // Alpha is accumulated too, so render textures keep a usable coverage channel.
        if (b == BlendMode::Alpha)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      }
    }
    if (static_cast<int>(depthWrite) != zwrite) {
      zwrite = depthWrite;
      glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (static_cast<int>(cullBack) != cull) {
      cull = cullBack;
      if (cullBack)
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
    }
  }

  // Must come before any uniform is set, since glUniform calls write to the program in use.
  void useProgram(const Program& p) {
    if (p.id != boundProgram) {
      glUseProgram(p.id);
      boundProgram = p.id;
    }
  }

  // Values for the parameters of one draw: the material's, else a global, else what the frame
  // supplies (the sun), else the shader's declared default. `mainTex`, when given, replaces
  // "_MainTex" (blits draw their source through the material).
  void applyMaterial(const Program& p, const Material* m, const FrameLighting* lighting,
                     const Texture* const* mainTex = nullptr) {
    // Texture units are handed out in uniform order, starting from 0 in each call.
    int unit = 0;
    for (const Uniform& u : p.uniforms) {
      const Vec4 def = u.param ? u.param->defaultValue : Vec4{};
      switch (u.type) {
        case GL_FLOAT:
        case GL_INT: {
          float v = def.x;
          const auto* f = m ? &m->floats() : nullptr;
          // Without a material the iterator is an empty placeholder. Testing f first keeps it from
          // being compared or read.
          if (auto it = f ? f->find(u.name) : decltype(f->end()){}; f && it != f->end())
            v = it->second;
          else if (Shader::hasGlobal(u.name))
            v = Shader::getGlobalFloat(u.name);
          if (u.type == GL_FLOAT)
            glUniform1f(u.location, v);
          else
            glUniform1i(u.location, truncToInt(v));
          break;
        }
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
          // Arrays are taken from the material only, as vec4 colours; globals and defaults do not
          // apply. Extra entries are cut off: 12 colours for an array of 8 upload the first 8. The
          // upload relies on Color being four adjacent floats.
          if (u.size > 1) {
            const std::vector<Color>* arr = m ? m->getColorArray(u.name) : nullptr;
            if (arr && !arr->empty() && u.type == GL_FLOAT_VEC4) {
              const auto n = std::min<std::size_t>(arr->size(), static_cast<std::size_t>(u.size));
              glUniform4fv(u.location, static_cast<GLsizei>(n), &(*arr)[0].r);
            }
            break;
          }
          Vec4 v = def;
          const auto* vs = m ? &m->vectors() : nullptr;
          // The sun comes after the globals, so a material or global named "_SunDir" overrides the
          // frame's value. Immediate draws pass no lighting and go straight on to the default.
          if (auto it = vs ? vs->find(u.name) : decltype(vs->end()){}; vs && it != vs->end())
            v = it->second;
          else if (Shader::hasGlobal(u.name))
            v = Shader::getGlobalVector(u.name);
          else if (lighting && u.name == "_SunDir")
            v = Vec4(lighting->sunDirection, 0.0f);
          else if (lighting && u.name == "_ColorSun")
            v = {lighting->sunColor.r, lighting->sunColor.g, lighting->sunColor.b, 1};
          if (u.type == GL_FLOAT_VEC2)
            glUniform2f(u.location, v.x, v.y);
          else if (u.type == GL_FLOAT_VEC3)
            glUniform3f(u.location, v.x, v.y, v.z);
          else
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
          break;
        }
        case GL_SAMPLER_2D: {
          const Texture* tex = nullptr;
          Vec2 offset{0, 0}, scale{1, 1};
          const auto* ts = m ? &m->textures() : nullptr;
          if (auto it = ts ? ts->find(u.name) : decltype(ts->end()){}; ts && it != ts->end()) {
            tex = it->second.texture.get();
            offset = it->second.offset;
            scale = it->second.scale;
          }
          if (!tex)
            if (auto g = Shader::getGlobalTexture(u.name)) tex = g.get();
          // The double pointer separates "no replacement" from "replace with nothing": a null
          // source here ends up as the white texture. Offset and scale still come from the
          // material.
          if (mainTex && u.name == "_MainTex") tex = *mainTex;
          // The unit is selected before textureFor runs, because an upload binds its texture on
          // the active unit and would otherwise displace the one bound for an earlier sampler.
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
          glBindTexture(GL_TEXTURE_2D, textureFor(tex));
          glUniform1i(u.location, unit);
          if (u.stLocation >= 0) glUniform4f(u.stLocation, scale.x, scale.y, offset.x, offset.y);
          ++unit;
          break;
        }
        // Same lookup order as for 2D textures, but without offset and scale. An unset or non-cube
        // texture reads as black.
        case GL_SAMPLER_CUBE: {
          const Texture* tex = nullptr;
          const auto* ts = m ? &m->textures() : nullptr;
          if (auto it = ts ? ts->find(u.name) : decltype(ts->end()){}; ts && it != ts->end())
            tex = it->second.texture.get();
          if (!tex)
            if (auto g = Shader::getGlobalTexture(u.name)) tex = g.get();
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
          glBindTexture(GL_TEXTURE_CUBE_MAP, cubeFor(tex));
          glUniform1i(u.location, unit);
          ++unit;
          break;
        }
        // Uniforms of other types, such as matrices, are not set from materials and use up no
        // texture unit.
        default: break;
      }
    }
  }

  // An out-of-range sub-mesh, or one left without valid triangles, draws nothing. The program, its
  // uniforms and the render state must already be set. The vertex array stays bound afterwards.
  void drawMesh(const Mesh& mesh, int subMesh) {
    GpuMesh& g = meshFor(mesh);
    if (subMesh < 0 || subMesh >= static_cast<int>(g.ranges.size())) return;
    const auto [count, offset] = g.ranges[static_cast<std::size_t>(subMesh)];
    if (count == 0) return;
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
  }

  // A full-target draw of a texture through a material (or the plain copy) with matrices that
  // place the unit quad at `model` in clip space.
  void drawImmediate(const Mat4& model, const Texture* src, const Material* material) {
    // Program and blend mode both come from the effective shader. Without a material the copy
    // program draws with blending off.
    const Shader* shader = material ? &material->shader()->effective() : nullptr;
    const Program& p = shader ? programFor(*shader) : copyProgram;
    useProgram(p);
    // Mirrored draws flip the winding, so nothing is culled here.
    setState(shader ? shader->blend() : BlendMode::Off, false, false);
    // The quad has to cover whatever is there, whatever the depth buffer holds. The test is
    // switched on again at the end.
    glDisable(GL_DEPTH_TEST);
    const Mat4 id = Mat4::identity();
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
    // Identity view and projection let a shader written for camera drawing be used here: its usual
    // matrix product leaves just the model matrix.
    if (p.view >= 0) glUniformMatrix4fv(p.view, 1, GL_FALSE, id.m);
    if (p.projection >= 0) glUniformMatrix4fv(p.projection, 1, GL_FALSE, id.m);
    applyMaterial(p, material, nullptr, &src);
    drawMesh(*unitQuad, 0);
    glEnable(GL_DEPTH_TEST);
  }

  // Deletes the GL objects of meshes and textures reported as released since the last call.
  // Objects that were never drawn or uploaded have no entry and are passed over.
  void releaseDead() {
    for (const gpu::Released& r : gpu::drain()) {
      if (r.kind == gpu::Kind::Mesh) {
        if (auto it = meshes.find(r.id); it != meshes.end()) {
          glDeleteVertexArrays(1, &it->second.vao);
          glDeleteBuffers(1, &it->second.vbo);
          glDeleteBuffers(1, &it->second.ibo);
          meshes.erase(it);
        }
      } else if (r.kind == gpu::Kind::Texture) {
        if (auto it = textures.find(r.id); it != textures.end()) {
          glDeleteTextures(1, &it->second.id);
          textures.erase(it);
        }
        // Render textures are released under the same kind as other textures but live in their own
        // map, so both maps are searched.
        if (auto it = targets.find(r.id); it != targets.end()) {
          glDeleteFramebuffers(1, &it->second.fbo);
          glDeleteTextures(1, &it->second.color);
          if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
          targets.erase(it);
        }
      }
    }
  }
};

// Needs a current GL context, since it creates objects and sets state straight away. The front
// face, cull face and depth function set at the end are not changed by later draws.
GlRenderBackend::GlRenderBackend(Window* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = window;
  gpu::setListening(true);
  log::info("OpenGL: {} | {} | {}", reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  // Built first so that programFor has something to return for a shader that fails.
  impl_->errorProgram = impl_->link("error", kErrorVert, kErrorFrag, nullptr);
  impl_->copyProgram = impl_->link("copy", kCopyVert, kCopyFrag, nullptr);
  glGenTextures(1, &impl_->white);
  glBindTexture(GL_TEXTURE_2D, impl_->white);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  setFilter(GL_TEXTURE_2D, FilterMode::Point, WrapMode::Repeat, false);
  glGenTextures(1, &impl_->blackCube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, impl_->blackCube);
  const std::uint8_t black[4] = {0, 0, 0, 255};
  for (GLenum f = 0; f < kCubeFaceCount; ++f)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
  setFilter(GL_TEXTURE_CUBE_MAP, FilterMode::Point, WrapMode::Clamp, false);
  // Lookups near a cube edge blend across into the neighbouring face instead of stopping at it.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  impl_->unitQuad = Mesh::quad();
  // Our front faces run clockwise on screen (the world is left-handed and the projection
  // keeps its orientation).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

// The GL context must still be current here, because the cached objects are deleted through it.
GlRenderBackend::~GlRenderBackend() {
  gpu::setListening(false);
  auto& d = *impl_;
  // Entries of failed shaders have id 0 and own no GL program.
  for (auto& [id, p] : d.programs)
    if (p.id) glDeleteProgram(p.id);
  if (d.errorProgram.id) glDeleteProgram(d.errorProgram.id);
  if (d.copyProgram.id) glDeleteProgram(d.copyProgram.id);
  for (auto& [id, m] : d.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : d.textures) glDeleteTextures(1, &t.id);
  for (auto& [id, t] : d.targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }
  glDeleteTextures(1, &d.white);
  glDeleteTextures(1, &d.blackCube);
}

// Call before drawing to the window, because bindTarget takes the window's size from here.
// Released objects are deleted at this point, between frames rather than in the middle of a pass.
void GlRenderBackend::beginFrame(int screenWidth, int screenHeight) {
  impl_->screenWidth = screenWidth;
  impl_->screenHeight = screenHeight;
  impl_->releaseDead();
}

// Draws one camera: binds its target, clears its rectangle if asked, then draws the items in the
// order given. Program, material and state changes are skipped between neighbouring items that
// share them, so the order of items affects the cost as well as the picture.
void GlRenderBackend::executePass(const CameraPass& pass) {
  auto& d = *impl_;
  int w = 0, h = 0;
  d.bindTarget(pass.target, w, h);
  // The rectangle comes from content (camera rectangles), so it may hold anything.
  const GLint vx = truncToInt(pass.viewport.x), vy = truncToInt(pass.viewport.y);
  // GL rejects negative sizes and would keep the previous viewport, so a width of -5 becomes 0 and
  // nothing is drawn.
  const GLsizei vw = std::max(0, truncToInt(pass.viewport.width)), vh = std::max(0, truncToInt(pass.viewport.height));
  glViewport(vx, vy, vw, vh);
  if (pass.clearColor || pass.clearDepth) {
    // Clears honour the scissor box only, so limit them to the camera's rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    GLbitfield bits = 0;
    if (pass.clearColor) {
      glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (pass.clearDepth) {
      bits |= GL_DEPTH_BUFFER_BIT;
      // Depth clears need depth writes on.
      glDepthMask(GL_TRUE);
      // Keeps the cache in step with the direct call above. If it still held 0, setState would
      // skip switching depth writes off for the first item that needs that.
      d.zwrite = 1;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
  }
  glEnable(GL_DEPTH_TEST);
  // Both start as null for each pass, so the first item sends the camera values and its material
  // even if its program is still in use from the pass before.
  const Program* last = nullptr;
  const Material* lastMaterial = nullptr;
  for (const DrawItem& it : pass.items) {
    const Shader& shader = it.material->shader()->effective();
    const Program& p = d.programFor(shader);
    d.useProgram(p);
    d.setState(shader.blend(), shader.depthWrite(), shader.cullBack());
    // Compared by address. Broken shaders all resolve to the one error program, so switching
    // between them does not send these values again.
    if (&p != last) {
      // Per-pass values only change with the program.
      if (p.view >= 0) glUniformMatrix4fv(p.view, 1, GL_FALSE, pass.view.m);
      if (p.projection >= 0) glUniformMatrix4fv(p.projection, 1, GL_FALSE, pass.projection.m);
      if (p.cameraPos >= 0)
        glUniform3f(p.cameraPos, pass.cameraPosition.x, pass.cameraPosition.y, pass.cameraPosition.z);
      if (p.ambient >= 0)
        glUniform4f(p.ambient, pass.lighting.ambient.r, pass.lighting.ambient.g, pass.lighting.ambient.b, 1.0f);
      // Uniform values belong to a program, so the same material has to be applied again after a
      // switch.
      lastMaterial = nullptr;
    }
    if (it.material != lastMaterial) d.applyMaterial(p, it.material, &pass.lighting);
    last = &p;
    lastMaterial = it.material;
    // The model matrix differs between items, so it is sent for each one, even when nothing else
    // changed.
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, it.model.m);
    d.drawMesh(*it.mesh, it.subMesh);
  }
  glBindVertexArray(0);
}

// Fills dst with src, through the material if there is one. Without dst it draws into the target
// chosen by setRenderTarget, and that target is bound again at the end.
void GlRenderBackend::blit(const Texture* src, RenderTexture* dst, const Material* material) {
  auto& d = *impl_;
  int w = 0, h = 0;
  d.bindTarget(dst ? dst : d.immediate, w, h);
  glViewport(0, 0, w, h);
  // The unit quad spans -0.5..0.5; doubling it covers clip space.
  d.drawImmediate(Mat4::scale({2, 2, 1}), src, material);
  d.bindTarget(d.immediate, w, h);
}

void GlRenderBackend::drawTexture(const Rect& px, const Texture* texture, const Material* material) {
  auto& d = *impl_;
  int w = 0, h = 0;
  d.bindTarget(d.immediate, w, h);
  glViewport(0, 0, w, h);
  // From pixels with y down to clip space with y up; negative sizes give negative scales,
  // which mirror the image.
  const float cx = (px.x + px.width * 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
  // On an 800 x 600 target, the rectangle (0, 0, 400, 300) gives centre (-0.5, 0.5) and scale (1,
  // 1). The quad then covers x from -1 to 0 and y from 0 to 1, the top left quarter.
  const float cy = 1.0f - (px.y + px.height * 0.5f) / static_cast<float>(h) * 2.0f;
  const float sx = px.width / static_cast<float>(w) * 2.0f, sy = px.height / static_cast<float>(h) * 2.0f;
  // The quad is scaled around its own centre first and then moved; the other order would scale the
  // position too.
  d.drawImmediate(Mat4::translate({cx, cy, 0}) * Mat4::scale({sx, sy, 1}), texture, material);
}

// Remembers the target for later blits and texture draws and binds it at once. Camera passes
// ignore it and use their own target.
void GlRenderBackend::setRenderTarget(RenderTexture* target) {
  impl_->immediate = target;
  int w = 0, h = 0;
  impl_->bindTarget(target, w, h);
}

// Copies a target, or the window when source is null, into a texture as RGBA, bottom row first. An
// empty target returns false and leaves `into` unchanged.
bool GlRenderBackend::readPixels(RenderTexture* source, Texture2D& into) {
  auto& d = *impl_;
  int w = 0, h = 0;
  d.bindTarget(source, w, h);
  if (w <= 0 || h <= 0) return false;
  into.reinitialize(w, h, TextureFormat::RGBA32);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The back buffer holds the frame being drawn. After endFrame swaps, its contents are undefined,
  // so read the window before that.
  if (!source) glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, into.data().data());
  d.bindTarget(d.immediate, w, h);
  return glGetError() == GL_NO_ERROR;
}

// Fills the cache ahead of time, so the first draw finds the mesh uploaded. A mesh whose version
// is unchanged costs only a lookup.
void GlRenderBackend::upload(const Mesh& mesh) { impl_->meshFor(mesh); }
void GlRenderBackend::upload(const Texture& texture) { impl_->textureFor(&texture); }

void GlRenderBackend::endFrame() {
  // Without a window there is nothing to present, and drawing into render textures works as
  // before.
  if (impl_->window) impl_->window->swap();
}

// Blocks until the GPU has carried out all commands issued so far.
void GlRenderBackend::finish() { glFinish(); }

}  // namespace eng
