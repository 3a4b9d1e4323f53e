#pragma once
#include <cstdint>
#include <vector>

// A face of a space sky cube (suffix _BK, _FR, _LF, _RT, _DN or _UP): black space with stars and a
// nebula of the tint (0xRRGGBB) shaped by the seed. The clouds are a function of the direction from the
// cube's centre, laid out as the sky cube lays its faces, so the faces meet without a seam.
bool draw_nebula_face(const char* suffix, std::uint32_t tint, std::uint32_t seed, int width, int height,
                      std::vector<std::uint32_t>& argb);
