// What the model tools share for binary glTF: a little-endian byte buffer, numbers written
// short and exact enough for positions, and the container that joins the JSON and binary chunks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

struct V3 {
  float x, y, z;
};

// A box in node-local coordinates of our left-handed frame (z forward).
struct Box {
  V3 centre, size;
};

// The triangles of a list of boxes as glTF wants them: glTF is right-handed, so z is negated on
// the way out (the importer negates it back); four corners and a flat normal per face, faces
// counter-clockwise seen from outside (the glTF front); the bounds the position accessor names.
struct BoxMesh {
  std::vector<float> pos, nor;
  std::vector<std::uint16_t> idx;
  V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};

  explicit BoxMesh(const std::vector<Box>& boxes) {
    for (const Box& b : boxes) add(b);
  }

  void add(const Box& b) {
    const V3 c{b.centre.x, b.centre.y, -b.centre.z};
    const V3 h{b.size.x / 2, b.size.y / 2, b.size.z / 2};
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : faces) {
      const V3 nrm{f[0], f[1], f[2]};
      // Two axes spanning the face with u x v = normal.
      const V3 u = nrm.x != 0 ? V3{0, 1, 0} : (nrm.y != 0 ? V3{0, 0, 1} : V3{1, 0, 0});
      const V3 v{nrm.y * u.z - nrm.z * u.y, nrm.z * u.x - nrm.x * u.z, nrm.x * u.y - nrm.y * u.x};
      const auto base = static_cast<std::uint16_t>(pos.size() / 3);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& k : corners) {
        const V3 p{c.x + h.x * (nrm.x + u.x * k[0] + v.x * k[1]), c.y + h.y * (nrm.y + u.y * k[0] + v.y * k[1]),
                   c.z + h.z * (nrm.z + u.z * k[0] + v.z * k[1])};
        pos.insert(pos.end(), {p.x, p.y, p.z});
        nor.insert(nor.end(), {nrm.x, nrm.y, nrm.z});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      // u x v = n, so (0, 1, 2) runs counter-clockwise seen along -n, i.e. from outside.
      idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                             static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    }
  }
};

struct Bin {
  std::vector<std::uint8_t> bytes;
  void align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  template <class T>
  void put(const T& v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), b, b + sizeof(T));
  }
};

inline std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  return buf;
}

// The .glb container: header, the JSON chunk padded with blanks, the binary chunk.
inline std::vector<std::uint8_t> glbContainer(std::string json, const Bin& bin) {
  while (json.size() % 4) json += ' ';
  Bin out;
  const auto total = static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.bytes.size());
  out.put(std::uint32_t{0x46546C67});  // "glTF"
  out.put(std::uint32_t{2});
  out.put(total);
  out.put(static_cast<std::uint32_t>(json.size()));
  out.put(std::uint32_t{0x4E4F534A});  // "JSON"
  out.bytes.insert(out.bytes.end(), json.begin(), json.end());
  out.put(static_cast<std::uint32_t>(bin.bytes.size()));
  out.put(std::uint32_t{0x004E4942});  // "BIN"
  out.bytes.insert(out.bytes.end(), bin.bytes.begin(), bin.bytes.end());
  return out.bytes;
}

// A named part of a box model in one flat colour (red, green, blue, alpha).
struct BoxPart {
  std::string name;
  std::vector<Box> boxes;
  float colour[4];
};

// A named part of a model in one flat colour (red, green, blue, alpha): positions and normals
// already in glTF's frame, the triangles, and the bounds the position accessor names.
struct MeshPart {
  std::string name;
  std::vector<float> pos, nor;
  std::vector<std::uint16_t> idx;
  V3 lo, hi;
  float colour[4];
};

// A .glb of mesh parts: one root node, mesh and material per part, in order; `generator` names
// the tool in the asset header.
inline std::vector<std::uint8_t> meshPartsGlb(const std::vector<MeshPart>& ps, const std::string& generator) {
  Bin bin;
  std::string meshes, accessors, views, nodes, materials, roots;
  int accessor = 0, view = 0;
  const auto addView = [&](std::size_t offset, std::size_t length, int target) {
    views += (views.empty() ? "" : ",") + std::string("{\"buffer\":0,\"byteOffset\":") + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(length) + ",\"target\":" + std::to_string(target) + "}";
    return view++;
  };
  const auto addAccessor = [&](int v, int count, const char* type, int componentType, const std::string& extra) {
    accessors += (accessors.empty() ? "" : ",") + std::string("{\"bufferView\":") + std::to_string(v) +
                 ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                 ",\"type\":\"" + type + "\"" + extra + "}";
    return accessor++;
  };
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const MeshPart& p = ps[i];
    const int count = static_cast<int>(p.pos.size() / 3);
    bin.align();
    std::size_t off = bin.bytes.size();
    for (float f : p.pos) bin.put(f);
    const int pa = addAccessor(addView(off, p.pos.size() * 4, 34962), count, "VEC3", 5126,
                               ",\"min\":[" + num(p.lo.x) + "," + num(p.lo.y) + "," + num(p.lo.z) + "],\"max\":[" +
                                   num(p.hi.x) + "," + num(p.hi.y) + "," + num(p.hi.z) + "]");
    off = bin.bytes.size();
    for (float f : p.nor) bin.put(f);
    const int na = addAccessor(addView(off, p.nor.size() * 4, 34962), count, "VEC3", 5126, "");
    off = bin.bytes.size();
    for (std::uint16_t k : p.idx) bin.put(k);
    const int ia =
        addAccessor(addView(off, p.idx.size() * 2, 34963), static_cast<int>(p.idx.size()), "SCALAR", 5123, "");
    const std::string n = std::to_string(i);
    meshes += (i ? "," : "") + std::string("{\"name\":\"") + p.name +
              "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(pa) +
              ",\"NORMAL\":" + std::to_string(na) + "},\"indices\":" + std::to_string(ia) + ",\"material\":" + n +
              "}]}";
    nodes += (i ? "," : "") + std::string("{\"name\":\"") + p.name + "\",\"mesh\":" + n + "}";
    materials += (i ? "," : "") + std::string("{\"pbrMetallicRoughness\":{\"baseColorFactor\":[") + num(p.colour[0]) +
                 "," + num(p.colour[1]) + "," + num(p.colour[2]) + "," + num(p.colour[3]) + "],\"metallicFactor\":0}}";
    roots += (i ? "," : "") + n;
  }
  bin.align();
  std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"" + generator +
                     "\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + roots + "]}],\"nodes\":[" + nodes + "],\"meshes\":[" +
                     meshes + "],\"materials\":[" + materials + "],\"accessors\":[" + accessors +
                     "],\"bufferViews\":[" + views +
                     "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.bytes.size()) + "}]}";
  return glbContainer(std::move(json), bin);
}

// A .glb of box parts, each drawn as its boxes' faces.
inline std::vector<std::uint8_t> boxPartsGlb(const std::vector<BoxPart>& ps, const std::string& generator) {
  std::vector<MeshPart> parts;
  parts.reserve(ps.size());
  for (const BoxPart& p : ps) {
    const BoxMesh g(p.boxes);
    parts.push_back({p.name, g.pos, g.nor, g.idx, g.lo, g.hi, {p.colour[0], p.colour[1], p.colour[2], p.colour[3]}});
  }
  return meshPartsGlb(parts, generator);
}

}  // namespace tools
