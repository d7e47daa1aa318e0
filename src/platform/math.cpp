/*
 * Builds and inverts the affine transforms that carry points between local and parent space. An
 * inverse undoes the linear part first, then derives its translation from that result.
 */
#include "platform/math.hpp"

namespace sk {

Affine Affine::inverse() const {
    const auto& a = m;
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Affine r;
    // A uniform scale of 0.00005 gives a determinant of about 1.25e-13 and lands here; r keeps its
    // identity linear part, so nothing is divided by a near-zero value.
    if (std::fabs(det) < 1e-12f) {
        r.t = Vec3{-t.x, -t.y, -t.z};
        return r;
    }
    float inv = 1.0f / det;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    // From q = M p + t follows p = M⁻¹ q - M⁻¹ t, so r.m must be complete before this line.
    Vec3 nt = r.apply_linear(t);
    r.t = Vec3{-nt.x, -nt.y, -nt.z};
    return r;
}

Affine Affine::trs(Vec3 pos, Vec3 e, Vec3 s) {
    constexpr float d2r = 3.14159265358979323846f / 180.0f;
    float cx = std::cos(e.x * d2r), sx = std::sin(e.x * d2r);
    float cy = std::cos(e.y * d2r), sy = std::sin(e.y * d2r);
    float cz = std::cos(e.z * d2r), sz = std::sin(e.z * d2r);
    // R = Ry * Rx * Rz: z is applied first, then x, then y.
    Affine rz, rx, ry;
    rz.m = {{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
    rx.m = {{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
    ry.m = {{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    Affine r = ry * rx * rz;
    // Scaling the columns equals R * S, so scale acts before rotation: with scale x 2 and 90
    // degrees about z, (1,0,0) goes to (0,2,0).
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] *= s.x;
        r.m[i][1] *= s.y;
        r.m[i][2] *= s.z;
    }
    r.t = pos;
    return r;
}

}  // namespace sk
