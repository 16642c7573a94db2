#pragma once
// Row unfiltering on 16-byte vectors, included by png_vector_sse2.cpp and png_vector_sse41.cpp
// only. Each of the two builds it for its own instruction set (the blends and lane shifts below
// pick their instructions by the predefined __SSE4_1__), so everything here has internal linkage:
// no code built for SSE4.1 may end up shared with the SSE2 build.
//
// The filters whose predictor uses the reconstructed left neighbour (Sub, Average, Paeth) are a
// chain from pixel to pixel. The routines load, compute and store whole vectors, and walk the
// chain through a vector one pixel at a time: after step p the lanes of pixels 0..p are final,
// because each lane took its left neighbour from a lane finished one step earlier.

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "png/decode/png_unfilter.h"
#include "png/decode/png_vector.h"

namespace tinct {
namespace {

// Bytes of a row that one vector carries: whole pixels only, so 12 for 3 and 6 bytes a pixel.
template <int Bpp>
constexpr int kStep = Bpp == 3 || Bpp == 6 ? 12 : 16;

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <int Step>
inline void Store(uint8_t* p, __m128i v) {
  if constexpr (Step == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    const int high = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(p + 8, &high, 4);
  }
}

// `yes` where the mask lane is all ones, else `no`.
inline __m128i Blend(__m128i no, __m128i yes, __m128i mask) {
#if defined(__SSE4_1__)
  return _mm_blendv_epi8(no, yes, mask);
#else
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
#endif
}

// The top Bpp lanes of `carry` in lanes 0..Bpp-1, then the lanes of `v` moved up by Bpp.
template <int Bpp>
inline __m128i ShiftIn(__m128i v, __m128i carry) {
#if defined(__SSE4_1__)
  return _mm_alignr_epi8(v, carry, 16 - Bpp);
#else
  return _mm_or_si128(_mm_slli_si128(v, Bpp), _mm_srli_si128(carry, 16 - Bpp));
#endif
}

// The vector's last pixel (lanes Step-Bpp..Step-1) moved to the top lanes, as ShiftIn takes it.
template <int Step>
inline __m128i Top(__m128i v) {
  if constexpr (Step == 16) return v;
  return _mm_slli_si128(v, 16 - Step);
}

// Running sums over the pixels of a vector: lane q adds the lanes q - Bpp, q - 2 Bpp, ...
template <int Shift, int Step>
inline __m128i PixelSums(__m128i v) {
  if constexpr (Shift >= Step) {
    return v;
  } else {
    return PixelSums<2 * Shift, Step>(_mm_add_epi8(v, _mm_slli_si128(v, Shift)));
  }
}

// The vector's last pixel in every pixel slot of the vector.
template <int Bpp, int Step>
inline __m128i SpreadLast(__m128i v) {
#if defined(__SSSE3__)
  alignas(16) static constexpr auto kLanes = [] {
    std::array<int8_t, 16> lanes{};
    for (int q = 0; q < 16; ++q) lanes[size_t(q)] = int8_t(Step - Bpp + q % Bpp);
    return lanes;
  }();
  return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes.data())));
#else
  const __m128i last = _mm_srli_si128(_mm_slli_si128(v, 16 - Step), 16 - Bpp);
  return PixelSums<Bpp, Step>(last);
#endif
}

bool UpRow(const uint8_t* in, uint8_t* out, const uint8_t* above, int length) {
  int i = 0;
  for (; i + 16 <= length; i += 16) Store<16>(out + i, _mm_add_epi8(Load(in + i), Load(above + i)));
  UnfilterBytes(2, in, out, above, i, length, 1);
  return true;
}

template <int Bpp>
bool SubRow(const uint8_t* in, uint8_t* out, const uint8_t* above, int length) {
  constexpr int step = kStep<Bpp>;
  __m128i carry = _mm_setzero_si128();  // the last pixel so far, in every pixel slot
  int i = 0;
  for (; i + 16 <= length; i += step) {
    const __m128i sums = PixelSums<Bpp, step>(Load(in + i));
    Store<step>(out + i, _mm_add_epi8(sums, carry));
    // Off the chain: only one addition links a vector to the next.
    carry = _mm_add_epi8(carry, SpreadLast<Bpp, step>(sums));
  }
  UnfilterBytes(1, in, out, above, i, length, Bpp);
  return true;
}

// (a + b) >> 1 is ~avg(~a, ~b), avg rounding up as the instruction does. The chain therefore
// runs on complemented bytes: ~out = avg(~a, ~b) - x, one average and one subtraction a pixel.
template <int Bpp>
bool AverageRow(const uint8_t* in, uint8_t* out, const uint8_t* above, int length) {
  constexpr int step = kStep<Bpp>;
  const __m128i ones = _mm_set1_epi8(-1);
  __m128i carry = ones;  // ~0: no pixel left of the row
  int i = 0;
  for (; i + 16 <= length; i += step) {
    const __m128i x = Load(in + i);
    const __m128i notAbove = _mm_xor_si128(Load(above + i), ones);
    __m128i notOut = carry;
    for (int p = 0; p < step / Bpp; ++p)
      notOut = _mm_sub_epi8(_mm_avg_epu8(ShiftIn<Bpp>(notOut, carry), notAbove), x);
    Store<step>(out + i, _mm_xor_si128(notOut, ones));
    carry = Top<step>(notOut);
  }
  UnfilterBytes(3, in, out, above, i, length, Bpp);
  return true;
}

// Paeth's choice, for fixed b (above) and c (upper left), depends on the left neighbour a only
// through the range a lies in: it picks a outside a range [L, L + W], and inside it one value
// (V1) on a first part [L, L + F] and the other (V2) beyond. With e = |b - c| and m, M the smaller
// and larger of b and c, the range is [m + 1 - 2e, M - 1] for b > c and [m + 1, M - 1 + 2e] for
// b < c (cut to 0..255); b > c picks c below m - e/2 and b from there, b < c picks b up to
// M + e/2 and c above. b = c always gives a, written as the range [b, b] picking b.
// W and F are kept biased by 0x80, so that one signed compare of t = a - L tells "beyond".
struct PaethRanges {
  __m128i start, width, firstWidth, first, second;
};

inline PaethRanges RangesOf(__m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1), bias = _mm_set1_epi8(-128);
  const __m128i small = _mm_min_epu8(b, c), large = _mm_max_epu8(b, c);
  const __m128i e = _mm_sub_epi8(large, small);
  const __m128i halfE = _mm_and_si128(_mm_srli_epi16(e, 1), _mm_set1_epi8(0x7F));
  const __m128i cNotBelow = _mm_cmpeq_epi8(large, c);  // b <= c
  const __m128i flat = _mm_cmpeq_epi8(e, zero);
  const __m128i small1 = _mm_add_epi8(small, one), large1 = _mm_sub_epi8(large, one);
  __m128i lo = Blend(_mm_subs_epu8(_mm_subs_epu8(small1, e), e), small1, cNotBelow);
  __m128i hi = Blend(large1, _mm_adds_epu8(_mm_adds_epu8(large1, e), e), cNotBelow);
  lo = Blend(lo, b, flat);
  hi = Blend(hi, b, flat);
  const __m128i fromB = _mm_subs_epu8(small, halfE);  // b > c: b from here
  const __m128i upToB = _mm_adds_epu8(large, halfE);  // b < c: b up to here
  const __m128i firstWidth =
      Blend(_mm_sub_epi8(_mm_sub_epi8(fromB, lo), one), _mm_sub_epi8(upToB, lo), cNotBelow);
  // b > c and b from the range's start on: no part picks c.
  const __m128i onlyB = _mm_andnot_si128(cNotBelow, _mm_cmpeq_epi8(_mm_max_epu8(fromB, lo), lo));
  return PaethRanges{lo, _mm_xor_si128(_mm_sub_epi8(hi, lo), bias), _mm_xor_si128(firstWidth, bias),
                     Blend(Blend(c, b, cNotBelow), b, onlyB), Blend(b, c, cNotBelow)};
}

// The chain carries t = out - L' + 0x80 for each pixel, L' the range start of the pixel to its
// right, rather than out itself: the next pixel compares it at once, so a pixel costs a lane
// shift, a compare and two blends in sequence. The stored bytes are t + L' - 0x80.
// Three-byte pixels go five to a vector, whose 16th byte is stored back as it was.
template <int Bpp>
bool PaethRow(const uint8_t* in, uint8_t* out, const uint8_t* above, int length) {
  constexpr int step = Bpp == 3 ? 15 : kStep<Bpp>;
  const __m128i bias = _mm_set1_epi8(-128);
  int i = 0;
  if (length >= 16) {
    const __m128i b = Load(above);
    PaethRanges ranges = RangesOf(b, _mm_slli_si128(b, Bpp));  // no upper left on the first pixel
    // The first pixel's left neighbour is 0.
    __m128i carry = _mm_slli_si128(_mm_sub_epi8(bias, ranges.start), 16 - Bpp);
    for (; i + 16 <= length; i += step) {
      PaethRanges next{};
      if (i + step + 16 <= length)
        next = RangesOf(Load(above + i + step), Load(above + i + step - Bpp));
      // Range starts of the right neighbours; where none follows, any value does, as it cancels.
      const __m128i nextStart =
          _mm_or_si128(_mm_srli_si128(ranges.start, Bpp),
                       _mm_slli_si128(_mm_srli_si128(next.start, 16 - step), 16 - Bpp));
      const __m128i unbias = _mm_xor_si128(nextStart, bias);
      const __m128i x = Load(in + i);
      // What each pick stores, less L' - 0x80; for a, less a - L + 0x80 too.
      const __m128i first = _mm_sub_epi8(_mm_add_epi8(x, ranges.first), unbias);
      const __m128i second = _mm_sub_epi8(_mm_add_epi8(x, ranges.second), unbias);
      const __m128i left = _mm_sub_epi8(_mm_add_epi8(x, ranges.start), nextStart);
      __m128i t = carry;
      for (int p = 0; p < step / Bpp; ++p) {
        const __m128i ta = ShiftIn<Bpp>(t, carry);  // a - L + 0x80 at the pixel's lanes
        const __m128i beyond = _mm_cmpgt_epi8(ta, ranges.width);
        const __m128i inSecond = _mm_cmpgt_epi8(ta, ranges.firstWidth);
        t = Blend(Blend(first, second, inSecond), _mm_add_epi8(left, ta), beyond);
      }
      const __m128i stored = _mm_add_epi8(t, unbias);
      if constexpr (step == 15) {
        Store<16>(out + i,
                  Blend(stored, x, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1)));
      } else {
        Store<step>(out + i, stored);
      }
      carry = Top<step>(t);
      ranges = next;
    }
  }
  UnfilterBytes(4, in, out, above, i, length, Bpp);
  return true;
}

template <int Bpp>
bool UnfilterRow(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int length) {
  switch (filter) {
    case 0:
      if (out != in) std::memcpy(out, in, size_t(length));
      return true;
    case 1:
      return SubRow<Bpp>(in, out, above, length);
    case 2:
      return UpRow(in, out, above, length);
    case 3:
      return AverageRow<Bpp>(in, out, above, length);
    case 4:
      return PaethRow<Bpp>(in, out, above, length);
    default:
      return false;
  }
}

TUnfilterRow VectorUnfilter(int bpp) {
  switch (bpp) {
    case 1:
      return &UnfilterRow<1>;
    case 2:
      return &UnfilterRow<2>;
    case 3:
      return &UnfilterRow<3>;
    case 4:
      return &UnfilterRow<4>;
    case 6:
      return &UnfilterRow<6>;
    default:
      return &UnfilterRow<8>;
  }
}

}  // namespace
}  // namespace tinct
