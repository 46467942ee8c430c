// The Ogg Vorbis decoder behind decodeOgg: a thin wrapper so the decoder's own code is compiled
// in exactly one place (vorbis_decoder.cpp) and nothing else sees its names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::detail {

// Decodes a whole Ogg Vorbis stream into interleaved 16-bit samples. False, with `error` set,
// when the stream cannot be read.
[[nodiscard]] bool decodeVorbis(std::string_view bytes, int& channels, int& frequency,
                                std::vector<std::int16_t>& interleaved, std::string& error);

}  // namespace eng::detail
