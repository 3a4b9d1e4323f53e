// The table of unit normals that indexed mesh normals point into.
//
// A geodesic sphere of frequency 9 on the icosahedron, made as a subdivision of 3 twice: each face is
// cut into 3 x 3 flat triangles whose corners are pushed out onto the sphere, and each of those again
// into 3 x 3. The stored index of a normal is its place in this order: the 12 vertices, then 8 points
// per edge from its first vertex to its second, then 28 points per face in 7 rows of 1..7 points, the
// rows running from the face's apex toward the opposite edge and each row from the second vertex's side
// to the third's. The faces around the top vertex (the last five) take that vertex as their apex.
#include "models/mesh.h"

#include <cmath>

namespace {

using Point = std::array<double, 3>;

Point normalised(const Point& p)
{
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return {p[0] / length, p[1] / length, p[2] / length};
}

Point weighted(double wa, const Point& a, double wb, const Point& b, double wc, const Point& c)
{
    Point out;
    for (int k = 0; k < 3; ++k) out[k] = wa * a[k] + wb * b[k] + wc * c[k];
    return out;
}

// The point of barycentric coordinates (a, b, c) / 9 on the face (A, B, C).
Point face_point(const Point& A, const Point& B, const Point& C, int a, int b, int c)
{
    // A corner of the first subdivision: (I, J, K) / 3 on the flat face, pushed onto the sphere.
    auto coarse = [&](int i, int j, int k) { return normalised(weighted(i, A, j, B, k, C)); };
    const int i = a / 3, j = b / 3, k = c / 3;
    const int ra = a % 3, rb = b % 3, rc = c % 3;
    switch (ra + rb + rc) {
    case 0: // a corner of the first subdivision
        return coarse(i, j, k);
    case 3: // inside an upright small triangle
        return normalised(weighted(ra / 3.0, coarse(i + 1, j, k), rb / 3.0, coarse(i, j + 1, k), rc / 3.0,
                                   coarse(i, j, k + 1)));
    default: // inside an inverted one
        return normalised(weighted(1 - ra / 3.0, coarse(i, j + 1, k + 1), 1 - rb / 3.0, coarse(i + 1, j, k + 1),
                                   1 - rc / 3.0, coarse(i + 1, j + 1, k)));
    }
}

std::array<std::array<float, 3>, normal_table_size> build_normal_table()
{
    constexpr double pi = 3.14159265358979323846;
    const double s = 1.0 / std::sqrt(5.0);
    Point v[12];
    v[0] = {0.0, -1.0, 0.0};
    for (int k = 1; k <= 5; ++k) {
        const double phi = (72.0 * (k - 1)) * pi / 180.0;
        v[k] = {2 * s * std::cos(phi), -s, 2 * s * std::sin(phi)};
    }
    for (int k = 6; k <= 10; ++k) {
        const double phi = (36.0 + 72.0 * (k - 6)) * pi / 180.0;
        v[k] = {2 * s * std::cos(phi), s, 2 * s * std::sin(phi)};
    }
    v[11] = {0.0, 1.0, 0.0};
    static const int edges[30][2] = {{0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {1, 2},  {2, 3},  {3, 4},
                                     {4, 5},  {5, 1},  {1, 6},  {2, 7},  {3, 8},  {4, 9},  {5, 10}, {1, 10},
                                     {2, 6},  {3, 7},  {4, 8},  {5, 9},  {6, 7},  {7, 8},  {8, 9},  {9, 10},
                                     {10, 6}, {11, 6}, {11, 7}, {11, 8}, {11, 9}, {11, 10}};
    static const int faces[20][3] = {{0, 1, 2},  {0, 2, 3},  {0, 3, 4},  {0, 4, 5},   {0, 1, 5},
                                     {1, 6, 10}, {2, 6, 7},  {3, 7, 8},  {4, 8, 9},   {5, 9, 10},
                                     {1, 2, 6},  {2, 3, 7},  {3, 4, 8},  {4, 5, 9},   {1, 5, 10},
                                     {6, 7, 11}, {7, 8, 11}, {8, 9, 11}, {9, 10, 11}, {6, 10, 11}};

    std::array<std::array<float, 3>, normal_table_size> table{};
    int n = 0;
    auto put = [&](const Point& p) {
        table[n++] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    };
    for (const Point& p : v) put(p);
    for (const auto& e : edges)
        for (int i = 1; i <= 8; ++i) put(face_point(v[e[0]], v[e[1]], v[e[0]], 9 - i, i, 0));
    for (int f = 0; f < 20; ++f) {
        int a = faces[f][0], b = faces[f][1], c = faces[f][2];
        if (f >= 15) { // apex at the top vertex
            c = b;
            b = a;
            a = 11;
        }
        for (int row = 1; row <= 7; ++row)
            for (int p = 0; p < row; ++p) put(face_point(v[a], v[b], v[c], 8 - row, row - p, 1 + p));
    }
    return table;
}

} // namespace

const std::array<std::array<float, 3>, normal_table_size> normal_table = build_normal_table();

int nearest_normal_index(const float v[3])
{
    int best = 0;
    float best_distance = 999999.875f;
    for (int i = 0; i < normal_table_size; ++i) {
        const float dx = normal_table[i][0] - v[0], dy = normal_table[i][1] - v[1], dz = normal_table[i][2] - v[2];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}
