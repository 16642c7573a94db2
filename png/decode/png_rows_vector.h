#pragma once
// RGB and RGBA rows into the bitmap's byte order on 16-byte vectors, included by
// png_vector_sse2.cpp and png_vector_sse41.cpp only, each building it for its own instruction set
// (byte shuffles where __SSSE3__ is predefined). Internal linkage for the same reason as
// png_unfilter_vector.h.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "png/decode/png_vector.h"

namespace tinct {
namespace {

// Four pixels a step, 12 bytes each way. The 16-byte stores run 4 bytes ahead into what the next
// step writes, so the loop stops where a store would pass the row's end; bytes are read only
// inside the row.
void RgbToBgrRow(const uint8_t* in, uint8_t* out, uint8_t*, int pixels) {
  const int bytes = 3 * pixels;
  int i = 0;
#if defined(__SSSE3__)
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, -1, -1, -1, -1);
  for (; i + 16 <= bytes; i += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, order));
  }
#else
  // Red and blue trade places two bytes apart; green stays.
  const __m128i green = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0);
  const __m128i third = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0);
  const __m128i first = _mm_srli_si128(third, 2);
  for (; i + 16 <= bytes; i += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i swapped = _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), third),
                                         _mm_and_si128(_mm_srli_si128(v, 2), first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_or_si128(_mm_and_si128(v, green), swapped));
  }
#endif
  for (; i < bytes; i += 3) {
    out[i] = in[i + 2];
    out[i + 1] = in[i + 1];
    out[i + 2] = in[i];
  }
}

void RgbaToBgrRow(const uint8_t* in, uint8_t* out, uint8_t* alpha, int pixels) {
  const __m128i ones = _mm_set1_epi8(-1);
  int k = 0;
#if defined(__SSSE3__)
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m128i alphas =
      _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (; 3 * k + 16 <= 3 * pixels; k += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k), _mm_shuffle_epi8(v, order));
    const int mask = _mm_cvtsi128_si32(_mm_xor_si128(_mm_shuffle_epi8(v, alphas), ones));
    std::memcpy(alpha + k, &mask, 4);
  }
#else
  const __m128i low = _mm_set1_epi32(0xFF), middle = _mm_set1_epi32(0xFF00);
  const __m128i lane = _mm_setr_epi32(0xFFFFFF, 0, 0, 0);
  for (; 3 * k + 16 <= 3 * pixels; k += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * k));
    // Each 32-bit lane from red, green, blue, alpha to blue, green, red, 0 ...
    const __m128i bgr = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16), _mm_and_si128(v, middle)),
        _mm_and_si128(_mm_srli_epi32(v, 16), low));
    // ... and the four lanes' three bytes side by side.
    __m128i packed = _mm_and_si128(bgr, lane);
    packed = _mm_or_si128(packed, _mm_srli_si128(_mm_and_si128(bgr, _mm_slli_si128(lane, 4)), 1));
    packed = _mm_or_si128(packed, _mm_srli_si128(_mm_and_si128(bgr, _mm_slli_si128(lane, 8)), 2));
    packed = _mm_or_si128(packed, _mm_srli_si128(_mm_and_si128(bgr, _mm_slli_si128(lane, 12)), 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k), packed);
    const __m128i a = _mm_srli_epi32(v, 24);
    const __m128i a8 = _mm_packus_epi16(_mm_packs_epi32(a, a), ones);
    const int mask = _mm_cvtsi128_si32(_mm_xor_si128(a8, ones));
    std::memcpy(alpha + k, &mask, 4);
  }
#endif
  for (; k < pixels; ++k) {
    out[3 * k] = in[4 * k + 2];
    out[3 * k + 1] = in[4 * k + 1];
    out[3 * k + 2] = in[4 * k];
    alpha[k] = uint8_t(~in[4 * k + 3]);
  }
}

TRgbRow VectorRgbRow(bool alpha) {
  return alpha ? &RgbaToBgrRow : &RgbToBgrRow;
}

}  // namespace
}  // namespace tinct
