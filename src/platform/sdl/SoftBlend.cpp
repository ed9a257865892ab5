#include "platform/sdl/SoftBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::sdl {
namespace {

// x / 255 for x up to 255 * 255, exactly (SDL's blend rounds down the same way).
inline unsigned div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// Side of the blocks a turned copy sorts its picture into (a multiple of 4).
constexpr int kBlockShift = 2, kBlock = 1 << kBlockShift;
static_assert(kBlock == kTurnedBlock);
constexpr int kReach = 8;  // the farthest a block's reach is counted, in blocks

#ifdef __SSE2__
// div255 in each 16-bit lane (x up to 255 * 255).
inline __m128i div255x8(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)),
                          8);
}

// Four samples, two a register as 16-bit lanes (B, G, R, A), tinted and blended over out[0..3].
inline void blendSamples(uint32_t* out, __m128i lo, __m128i hi, bool tinted, __m128i tint,
                         int lanes = 4) {
    const __m128i zero = _mm_setzero_si128();
    if (tinted) {
        lo = div255x8(_mm_mullo_epi16(lo, tint));
        hi = div255x8(_mm_mullo_epi16(hi, tint));
    }
    const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
    const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(alo, ahi), zero)) == 0xFFFF) return;
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i max = _mm_set1_epi16(255);
    auto blend = [&](__m128i s, __m128i a, __m128i d) {
        return _mm_add_epi16(div255x8(_mm_mullo_epi16(_mm_or_si128(s, alphaLanes), a)),
                             div255x8(_mm_mullo_epi16(d, _mm_sub_epi16(max, a))));
    };
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    __m128i r = _mm_packus_epi16(blend(lo, alo, _mm_unpacklo_epi8(d, zero)),
                                 blend(hi, ahi, _mm_unpackhi_epi8(d, zero)));
    if (lanes < 4) {
        // The first `lanes` pixels only; the others are written back as they were.
        const __m128i keep = _mm_cmpgt_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(lanes - 1));
        r = _mm_or_si128(_mm_andnot_si128(keep, r), _mm_and_si128(keep, d));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
}

// Four turned-copy samples at once, all inside the picture (xs + 1 < w, ys + 1 < h), blended
// over out[0..3]; `tint` is the colour and alpha multiplier in both halves (when `tinted`).
// Per lane the same steps as the one-pixel loop: down with 8-bit weights, rounded, then across.
inline void blendFour(uint32_t* out, const uint8_t* base, int pitch, const int* xs, const int* ys,
                      const int32_t* sx, const int32_t* sy, bool tinted, __m128i tint) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    __m128i tops[4], bottoms[4];
    for (int k = 0; k < 4; ++k) {
        const uint8_t* p = base + ys[k] * pitch + xs[k] * 4;
        tops[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        bottoms[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch));
    }
    // All sixteen pixels alike (inside a mixed block, away from its edge): that very colour.
    const __m128i first = _mm_shuffle_epi32(tops[0], 0);
    __m128i alike = _mm_cmpeq_epi32(_mm_unpacklo_epi64(tops[0], tops[1]), first);
    alike = _mm_and_si128(alike, _mm_cmpeq_epi32(_mm_unpacklo_epi64(tops[2], tops[3]), first));
    alike =
        _mm_and_si128(alike, _mm_cmpeq_epi32(_mm_unpacklo_epi64(bottoms[0], bottoms[1]), first));
    alike =
        _mm_and_si128(alike, _mm_cmpeq_epi32(_mm_unpacklo_epi64(bottoms[2], bottoms[3]), first));
    if (_mm_movemask_epi8(alike) == 0xFFFF) {
        const __m128i v = _mm_unpacklo_epi8(first, zero);
        blendSamples(out, v, v, tinted, tint);
        return;
    }
    __m128i sums[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i top = _mm_unpacklo_epi8(tops[k], zero);
        const __m128i bottom = _mm_unpacklo_epi8(bottoms[k], zero);
        const int tx = (sx[k] >> 8) & 0xFF, ty = (sy[k] >> 8) & 0xFF;
        const __m128i v = _mm_srli_epi16(
            _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - ty))),
                              _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(ty)))),
                half),
            8);
        const __m128i across = _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)),
                                              _mm_set1_epi32((tx << 16) | (256 - tx)));
        sums[k] = _mm_srli_epi32(_mm_add_epi32(across, _mm_set1_epi32(128)), 8);
    }
    // Two pixels a register, channels as 16-bit lanes (B, G, R, A).
    blendSamples(out, _mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]), tinted,
                 tint);
}

// Four samples (or the first `lanes`) of one colour `p` blended over out[0..3].
inline void blendSame(uint32_t* out, uint32_t p, bool tinted, __m128i tint, int lanes = 4) {
    const __m128i v = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(p)), _mm_setzero_si128());
    blendSamples(out, v, v, tinted, tint, lanes);
}

// `n` (a multiple of 4) samples of one colour `p` blended over out[0..n): blendSamples' steps with
// the colour's share worked out once.
inline void blendRun(uint32_t* out, int n, uint32_t p, bool tinted, __m128i tint) {
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(p)), zero);
    if (tinted) v = div255x8(_mm_mullo_epi16(v, tint));
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, zero)) == 0xFFFF) return;
    const __m128i share =
        div255x8(_mm_mullo_epi16(_mm_or_si128(v, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0)), a));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    for (int k = 0; k < n; k += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_packus_epi16(_mm_add_epi16(share, lo), _mm_add_epi16(share, hi)));
    }
}
#endif

}  // namespace

bool blendFillArgb8888(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color c) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    SDL_Rect whole{0, 0, surface->w, surface->h}, r;
    if (!SDL_IntersectRect(&rect, &whole, &r)) return true;
    const unsigned a = c.a, keep = 255 - a;
    // Bytes of an ARGB8888 pixel in memory, little end first: B, G, R, A.
    const uint8_t add[4] = {static_cast<uint8_t>(c.b * a / 255),
                            static_cast<uint8_t>(c.g * a / 255),
                            static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(a)};
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "channel order assumes a little-endian CPU");
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
#ifdef __SSE2__
    // Four pixels at a time; the same arithmetic as the loop below (keep * v fits 16 bits).
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepv = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i one = _mm_set1_epi16(1);
    uint32_t addWord;
    std::memcpy(&addWord, add, 4);
    const __m128i addv = _mm_set1_epi32(static_cast<int>(addWord));
    auto scaled = [&](__m128i v) {
        __m128i m = _mm_mullo_epi16(v, keepv);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, one), _mm_srli_epi16(m, 8)), 8);
    };
#endif
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + r.x * 4;
        const int n = r.w * 4;
        int i = 0;
#ifdef __SSE2__
        for (; i + 16 <= n; i += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i lo = scaled(_mm_unpacklo_epi8(x, zero)),
                    hi = scaled(_mm_unpackhi_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                             _mm_add_epi8(_mm_packus_epi16(lo, hi), addv));
        }
#endif
        for (; i < n; i += 4)
            for (int k = 0; k < 4; ++k)
                p[i + k] = static_cast<uint8_t>(div255(keep * p[i + k]) + add[k]);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

bool TurnedCopyBlocks::describes(const SoftPixels& p) const {
    return of.pixels == p.pixels && of.w == p.w && of.h == p.h && of.pitch == p.pitch &&
           !code.empty();
}

TurnedCopyBlocks turnedCopyBlocks(const SoftPixels& src) {
    if (!src.pixels || src.w <= 0 || src.h <= 0) return {};
    // Per kBlock x kBlock block of the picture, with the column to its right and the row below (a
    // sample reads its right and lower neighbours): whether all those pixels are one and the same,
    // clear ones and the outside of the picture counting as 0, and which. A sample inside a clear
    // block leaves the frame as it was, one inside any other such block is that very pixel (the
    // weights sum to 256): most of the rays' box is clear, most of the rest one flat colour.
    const auto* base = reinterpret_cast<const uint8_t*>(src.pixels);
    const int pitch = src.pitch, W = src.w, H = src.h;
    const int bw = (W + kBlock - 1) / kBlock, bh = (H + kBlock - 1) / kBlock;
    const size_t blocks = static_cast<size_t>(bw) * static_cast<size_t>(bh);
    auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, base + y * pitch + x * 4, 4);
        return (p >> 24) ? p : 0u;
    };
    TurnedCopyBlocks out;
    out.of = src;
    out.columns = bw;
    out.code.resize(blocks);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const int x0 = bx * kBlock, y0 = by * kBlock;
            const uint32_t value = pixel(x0, y0);
            uint32_t& code = out.code[static_cast<size_t>(by * bw + bx)];
            code = kTurnedMixed;
            // Reaching past the picture: only a clear block is the same there.
            if (value != 0 && (x0 + kBlock >= W || y0 + kBlock >= H)) continue;
            const int x1 = std::min(W, x0 + kBlock + 1), y1 = std::min(H, y0 + kBlock + 1);
            bool same = true;
            for (int y = y0; same && y < y1; ++y) {
                int x = x0;
#ifdef __SSE2__
                if (x0 + kBlock <= W) {
                    const __m128i want = _mm_set1_epi32(static_cast<int>(value));
                    const __m128i zero = _mm_setzero_si128();
                    __m128i all = _mm_set1_epi32(-1);
                    for (; x + 4 <= x0 + kBlock; x += 4) {
                        __m128i v = _mm_loadu_si128(
                            reinterpret_cast<const __m128i*>(base + y * pitch + x * 4));
                        v = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_srli_epi32(v, 24), zero), v);
                        all = _mm_and_si128(all, _mm_cmpeq_epi32(v, want));
                    }
                    same = _mm_movemask_epi8(all) == 0xFFFF;
                }
#endif
                for (; same && x < x1; ++x) same = pixel(x, y) == value;
            }
            if (same) code = value;
        }

    // How far (in blocks, up to kReach) all blocks around one share its code, the outside of the
    // picture counting as clear: a point less than that many blocks from one inside the block has
    // its code. A distance grown from the neighbours, once down the picture and once back up.
    out.reach.assign(blocks, 0);
    auto pass = [&](int by, int bx, const int(*near)[2]) {
        const size_t b = static_cast<size_t>(by * bw + bx);
        const uint32_t c = out.code[b];
        if (c == kTurnedMixed) return;
        int r = out.reach[b];
        for (int k = 0; k < 4; ++k) {
            const int nx = bx + near[k][0], ny = by + near[k][1];
            int v;
            if (nx < 0 || ny < 0 || nx >= bw || ny >= bh)
                v = c == 0 ? kReach : 0;
            else {
                const size_t n = static_cast<size_t>(ny * bw + nx);
                v = out.code[n] == c ? out.reach[n] + 1 : 0;
            }
            r = std::min(r, v);
        }
        out.reach[b] = static_cast<uint8_t>(r);
    };
    static constexpr int before[4][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}};
    static constexpr int after[4][2] = {{1, 1}, {0, 1}, {-1, 1}, {1, 0}};
    for (size_t b = 0; b < blocks; ++b) out.reach[b] = out.code[b] == kTurnedMixed ? 0 : kReach;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) pass(by, bx, before);
    for (int by = bh - 1; by >= 0; --by)
        for (int bx = bw - 1; bx >= 0; --bx) pass(by, bx, after);
    return out;
}

bool blendTransformedArgb8888(SDL_Surface* surface, const SDL_Rect& clip, const SoftPixels& src,
                              const SDL_FRect& dst, float angle, const SDL_FPoint* pivot, bool flip,
                              SDL_Color mod, const TurnedCopyBlocks* blocks) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (!src.pixels || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 || mod.a == 0)
        return true;
    const double rad = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // Turned about the pivot (dst's centre unless given), in dst's own coordinates.
    const double pvx = pivot ? pivot->x : dst.w / 2.0, pvy = pivot ? pivot->y : dst.h / 2.0;
    const double cx = dst.x + pvx, cy = dst.y + pvy;
    // The turned rectangle's bounds, inside the clip and the surface.
    double minX = cx, maxX = cx, minY = cy, maxY = cy;
    for (int k = 0; k < 4; ++k) {
        double u = ((k & 1) ? dst.w : 0) - pvx, v = ((k & 2) ? dst.h : 0) - pvy;
        double x = cx + u * c - v * s, y = cy + u * s + v * c;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    SDL_Rect whole{0, 0, surface->w, surface->h}, area, box;
    if (!SDL_IntersectRect(&clip, &whole, &area)) return true;
    box.x = static_cast<int>(std::floor(minX));
    box.y = static_cast<int>(std::floor(minY));
    box.w = static_cast<int>(std::ceil(maxX)) - box.x;
    box.h = static_cast<int>(std::ceil(maxY)) - box.y;
    if (!SDL_IntersectRect(&box, &area, &area)) return true;

    // Source position of an output pixel's centre, in 16.16 fixed point: sx = ax * x + ay * y
    // + a0 (and the same for sy), so a row steps by a constant.
    const double kx = src.w / static_cast<double>(dst.w), ky = src.h / static_cast<double>(dst.h);
    const double fx = flip ? -1 : 1;
    // u = (x - cx) c + (y - cy) s, v = -(x - cx) s + (y - cy) c; sx = (u + pvx) kx - 0.5
    // (mirrored: (dst.w - u - pvx) kx - 0.5), sy = (v + pvy) ky - 0.5.
    const double sxx = c * kx * fx, syx = -s * ky;
    const double one = 65536.0;
    const int32_t stepXx = static_cast<int32_t>(std::lround(sxx * one)),
                  stepYx = static_cast<int32_t>(std::lround(syx * one));
    const int W = src.w, H = src.h;
#ifdef __SSE2__
    const __m128i modv = _mm_set_epi16(0, 0, 0, 0, mod.a, mod.r, mod.g, mod.b);
    const __m128i alphaLane = _mm_set_epi16(0, 0, 0, 0, 255, 0, 0, 0);
    // Multiplying by 255 gives back the same value (div255(255 x) = x): untinted copies skip it.
    const bool tinted = mod.r != 255 || mod.g != 255 || mod.b != 255 || mod.a != 255;
    const __m128i tint = _mm_unpacklo_epi64(modv, modv);
#endif
    TurnedCopyBlocks own;
    if (!blocks || !blocks->describes(src)) {
        own = turnedCopyBlocks(src);
        blocks = &own;
    }
    [[maybe_unused]] const auto* base = reinterpret_cast<const uint8_t*>(src.pixels);
    [[maybe_unused]] const int pitch = src.pitch;
    const int bw = blocks->columns;
    const uint32_t* code = blocks->code.data();
    [[maybe_unused]] const uint8_t* reach = blocks->reach.data();
    // Samples from one inside a block of reach r that stay less than r blocks away from it (a
    // whole number of fours).
    const int64_t widest = std::max({std::abs(stepXx), std::abs(stepYx), int32_t{1}});
    [[maybe_unused]] int near[kReach + 1];
    for (int r = 0; r <= kReach; ++r)
        near[r] = static_cast<int>(
                      std::min<int64_t>((int64_t{r} * kBlock * 65536 - 1) / widest + 1, 1 << 20)) &
                  ~3;
    auto codeAt = [&](int xf, int yf) {
        return code[static_cast<size_t>((yf >> kBlockShift) * bw + (xf >> kBlockShift))];
    };
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int y = area.y; y < area.y + area.h; ++y) {
        const double px0 = area.x + 0.5 - cx, py = y + 0.5 - cy;
        double u0 = px0 * c + py * s, v0 = -px0 * s + py * c;
        double sx0 = (flip ? (dst.w - u0 - pvx) : (u0 + pvx)) * kx - 0.5;
        double sy0 = (v0 + pvy) * ky - 0.5;
        // The span of this row whose sample touches the picture: -1 < sx < W, -1 < sy < H.
        double lo = 0, hi = area.w;
        auto limit = [&](double start, double step, double low, double high) {
            if (std::abs(step) < 1e-12) {
                if (start <= low || start >= high) hi = lo - 1;
                return;
            }
            double a = (low - start) / step, b = (high - start) / step;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a), hi = std::min(hi, b);
        };
        limit(sx0, sxx, -1, W);
        limit(sy0, syx, -1, H);
        int i0 = std::max(0, static_cast<int>(std::floor(lo)));
        int i1 = std::min(area.w, static_cast<int>(std::ceil(hi)));
        if (i1 <= i0) continue;
        int32_t sxf = static_cast<int32_t>(std::lround((sx0 + sxx * i0) * one)),
                syf = static_cast<int32_t>(std::lround((sy0 + syx * i0) * one));
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    y * surface->pitch) +
                        area.x;
        // One pixel, sampled at (sxf, syf); the edges of the picture and the ends of a row.
        auto one = [&](int i, int32_t sxf, int32_t syf) {
            const int xf = sxf >> 16, yf = syf >> 16;
            if (xf >= 0 && yf >= 0 && xf < W && yf < H && codeAt(xf, yf) == 0) return;
            const unsigned tx = static_cast<unsigned>((sxf >> 8) & 0xFF);
            const unsigned ty = static_cast<unsigned>((syf >> 8) & 0xFF);
            auto at = [&](int xx, int yy) -> uint32_t {
                if (xx < 0 || yy < 0 || xx >= W || yy >= H) return 0;
                return *reinterpret_cast<const uint32_t*>(
                    reinterpret_cast<const uint8_t*>(src.pixels) + yy * src.pitch + xx * 4);
            };
            uint32_t p00, p10, p01, p11;
            if (xf >= 0 && yf >= 0 && xf + 1 < W && yf + 1 < H) {
                const auto* row = reinterpret_cast<const uint8_t*>(src.pixels) + yf * src.pitch;
                std::memcpy(&p00, row + xf * 4, 4), std::memcpy(&p10, row + xf * 4 + 4, 4);
                std::memcpy(&p01, row + src.pitch + xf * 4, 4);
                std::memcpy(&p11, row + src.pitch + xf * 4 + 4, 4);
            } else {
                p00 = at(xf, yf), p10 = at(xf + 1, yf), p01 = at(xf, yf + 1),
                p11 = at(xf + 1, yf + 1);
            }
            if ((p00 | p10 | p01 | p11) >> 24 == 0) return;
#ifdef __SSE2__
            // Both columns at once down, then across; channels as 16-bit lanes (B, G, R, A).
            const __m128i zero = _mm_setzero_si128();
            const __m128i top =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)),
                                                     _mm_cvtsi32_si128(static_cast<int>(p10))),
                                  zero);
            const __m128i bottom =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p01)),
                                                     _mm_cvtsi32_si128(static_cast<int>(p11))),
                                  zero);
            const __m128i half = _mm_set1_epi16(128);
            const __m128i v = _mm_srli_epi16(
                _mm_add_epi16(
                    _mm_add_epi16(
                        _mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - ty))),
                        _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(ty)))),
                    half),
                8);
            // Left and right column side by side, weighed and summed in one multiply-add.
            const __m128i across =
                _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)),
                               _mm_set1_epi32(static_cast<int>((tx << 16) | (256 - tx))));
            __m128i px = _mm_srli_epi32(_mm_add_epi32(across, _mm_set1_epi32(128)), 8);
            px = _mm_packs_epi32(px, zero);
            px = div255x8(_mm_mullo_epi16(px, modv));
            const unsigned a = static_cast<unsigned>(_mm_extract_epi16(px, 3));
            if (a == 0) return;
            px = _mm_or_si128(px, alphaLane);  // 255 * a / 255 = a in the alpha lane
            const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[i])), zero);
            const __m128i blended = _mm_add_epi16(
                div255x8(_mm_mullo_epi16(px, _mm_set1_epi16(static_cast<short>(a)))),
                div255x8(_mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(255 - a)))));
            out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(blended, zero)));
#else
            // Down each column, rounded, then across: the steps of the SSE2 lanes.
            auto channel = [&](int shift) {
                auto down = [&](uint32_t top, uint32_t bottom) {
                    return (((top >> shift) & 0xFF) * (256 - ty) + ((bottom >> shift) & 0xFF) * ty +
                            128) >>
                           8;
                };
                return (down(p00, p01) * (256 - tx) + down(p10, p11) * tx + 128) >> 8;
            };
            unsigned a = div255(channel(24) * mod.a);
            if (a == 0) return;
            const unsigned r = div255(channel(16) * mod.r), g = div255(channel(8) * mod.g),
                           b = div255(channel(0) * mod.b);
            const uint32_t d = out[i];
            const unsigned keep = 255 - a;
            const unsigned dr = div255(((d >> 16) & 0xFF) * keep) + div255(r * a),
                           dg = div255(((d >> 8) & 0xFF) * keep) + div255(g * a),
                           db = div255((d & 0xFF) * keep) + div255(b * a),
                           da = div255((d >> 24) * keep) + a;
            out[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
#endif
        };
        int i = i0;
#ifdef __SSE2__
        // Four samples at a time, sorted by their blocks: all clear leave the frame as it was, all
        // in blocks of one colour blend that colour, the others are resampled together wherever
        // all four lie inside the picture (each way the same bytes as one(), lane by lane).
        while (i + 4 <= i1) {
            {
                const int xf = sxf >> 16, yf = syf >> 16;
                if (xf >= 0 && yf >= 0 && xf < W && yf < H) {
                    const size_t b =
                        static_cast<size_t>((yf >> kBlockShift) * bw + (xf >> kBlockShift));
                    const int n = std::min(near[reach[b]], (i1 - i) & ~3);
                    if (n > 0) {
                        const uint32_t d = code[b];
                        if (d != 0) blendRun(out + i, n, d, tinted, tint);
                        i += n, sxf += n * stepXx, syf += n * stepYx;
                        continue;
                    }
                }
            }
            int32_t sx[4], sy[4];
            int xs[4], ys[4];
            for (int k = 0; k < 4; ++k) {
                sx[k] = sxf + k * stepXx, sy[k] = syf + k * stepYx;
                xs[k] = sx[k] >> 16, ys[k] = sy[k] >> 16;
            }
            uint32_t* const at = out + i;
            const int first = i;
            i += 4, sxf += 4 * stepXx, syf += 4 * stepYx;
            // Positions move in a straight line: the extremes are the first and last.
            const int xLo = std::min(xs[0], xs[3]), xHi = std::max(xs[0], xs[3]);
            const int yLo = std::min(ys[0], ys[3]), yHi = std::max(ys[0], ys[3]);
            if (xLo >= 0 && yLo >= 0 && xHi < W && yHi < H) {
                const uint32_t c0 = codeAt(xs[0], ys[0]), c1 = codeAt(xs[1], ys[1]),
                               c2 = codeAt(xs[2], ys[2]), c3 = codeAt(xs[3], ys[3]);
                if ((c0 | c1 | c2 | c3) == 0) continue;
                if (c0 != kTurnedMixed && c0 == c1 && c0 == c2 && c0 == c3) {
                    blendSame(at, c0, tinted, tint);
                    continue;
                }
                if (xHi + 1 < W && yHi + 1 < H) {
                    blendFour(at, base, pitch, xs, ys, sx, sy, tinted, tint);
                    continue;
                }
            }
            for (int k = 0; k < 4; ++k) one(first + k, sx[k], sy[k]);
        }
#endif
        for (; i < i1; ++i, sxf += stepXx, syf += stepYx) one(i, sxf, syf);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

bool blendScaledArgb8888(SDL_Surface* surface, const SDL_Rect& clip, const SoftPixels& src,
                         const SDL_Rect& dst, SDL_Color mod, SDL_Surface*& scratch) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || !src.pixels ||
        src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0)
        return false;
    SDL_Rect whole{0, 0, surface->w, surface->h}, inside;
    if (!SDL_IntersectRect(&clip, &whole, &inside)) return false;
    if (dst.x < inside.x || dst.y < inside.y || dst.x + dst.w > inside.x + inside.w ||
        dst.y + dst.h > inside.y + inside.h)
        return false;
    if (!scratch || scratch->w < dst.w || scratch->h < dst.h) {
        // The surface's size at once (dst lies inside it): grown with a picture scaling in,
        // it was made again, its pages cleared, on every frame of a popup's opening.
        const int w = std::max(surface->w, scratch ? scratch->w : 0);
        const int h = std::max(surface->h, scratch ? scratch->h : 0);
        if (scratch) SDL_FreeSurface(scratch);
        scratch = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!scratch) return false;
    }
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(src.pixels), src.w, src.h, 32, src.pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!from) return false;
    SDL_Rect part{0, 0, dst.w, dst.h};
    bool ok = SDL_SoftStretchLinear(from, nullptr, scratch, &part) == 0;
    SDL_FreeSurface(from);
    if (!ok) return false;
    SDL_SetSurfaceBlendMode(scratch, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(scratch, mod.r, mod.g, mod.b);
    SDL_SetSurfaceAlphaMod(scratch, mod.a);
    SDL_Rect to = dst;
    return SDL_BlitSurface(scratch, &part, surface, &to) == 0;
}

bool layOverArgb8888(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Surface* layer,
                     const SDL_Rect& from, int x, int y) {
    if (!surface || !layer || surface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        layer->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    SDL_Rect whole{0, 0, surface->w, surface->h}, area, to{x, y, from.w, from.h}, shown;
    if (!SDL_IntersectRect(&clip, &whole, &area) || !SDL_IntersectRect(&to, &area, &shown))
        return true;
    const int sx = from.x + (shown.x - x), sy = from.y + (shown.y - y);
    if (sx < 0 || sy < 0 || sx + shown.w > layer->w || sy + shown.h > layer->h) return false;
    for (int row = 0; row < shown.h; ++row) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(
                                static_cast<const uint8_t*>(layer->pixels) +
                                static_cast<size_t>(sy + row) * static_cast<size_t>(layer->pitch)) +
                            sx;
        uint32_t* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                  static_cast<size_t>(shown.y + row) *
                                                      static_cast<size_t>(surface->pitch)) +
                      shown.x;
        int i = 0;
#ifdef __SSE2__
        // Four pixels at a time: skipped when all clear, copied when all opaque.
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
        const __m128i full = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i max = _mm_set1_epi32(255);
        for (; i + 4 <= shown.w; i += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i alpha = _mm_and_si128(sv, full);
            const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
            if (clear == 0xFFFF) continue;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i keep = _mm_sub_epi32(max, _mm_srli_epi32(sv, 24));
            keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
            const __m128i klo = _mm_unpacklo_epi32(keep, keep),
                          khi = _mm_unpackhi_epi32(keep, keep);
            auto scaled = [&](__m128i v, __m128i k) {
                __m128i m = _mm_mullo_epi16(v, k);
                return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, one), _mm_srli_epi16(m, 8)),
                                      8);
            };
            const __m128i lo = scaled(_mm_unpacklo_epi8(dv, zero), klo),
                          hi = scaled(_mm_unpackhi_epi8(dv, zero), khi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_adds_epu8(_mm_packus_epi16(lo, hi), sv));
        }
#endif
        for (; i < shown.w; ++i) {
            const uint32_t p = s[i];
            const unsigned a = p >> 24;
            if (a == 0) continue;
            if (a == 255) {
                d[i] = p;
                continue;
            }
            const unsigned keep = 255 - a;
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                unsigned v = div255(((d[i] >> shift) & 0xFF) * keep) + ((p >> shift) & 0xFF);
                out |= std::min(v, 255u) << shift;
            }
            d[i] = out;
        }
    }
    return true;
}

SDL_Rect coveredBounds(const SDL_Surface* surface, const SDL_Rect& within) {
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&within, &whole, &area)) return {0, 0, 0, 0};
    const int left = area.x, right = area.x + area.w - 1;
    int x0 = right + 1, x1 = left - 1, y0 = area.y + area.h, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface->pixels) +
            static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        uint32_t any = 0;
        for (int x = left; x <= right; ++x) any |= row[x];
        if ((any >> 24) == 0) continue;
        y0 = std::min(y0, y), y1 = y;
        int a = left, b = right;
        while ((row[a] >> 24) == 0) ++a;
        while ((row[b] >> 24) == 0) --b;
        x0 = std::min(x0, a), x1 = std::max(x1, b);
    }
    if (y1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

SDL_Texture* softReadableTexture(SDL_Renderer* renderer, SDL_Surface* argb) {
    SDL_RendererInfo info{};
    if (argb->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return SDL_CreateTextureFromSurface(renderer, argb);
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
    if (!t) return SDL_CreateTextureFromSurface(renderer, argb);
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch);
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    return t;
}

}  // namespace platform::sdl
