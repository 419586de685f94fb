/*
 * Runs the SHA-256 compression over whole 64-byte blocks, updating an eight-word state in place.
 * compress checks once whether the processor reports the SHA and SSE4.1 extensions, then always
 * takes the same one of two paths, both reading the K table. The portable path expands each block
 * into a 64-word schedule and runs 64 scalar rounds. The SHA-NI path keeps the state in two vector
 * registers and does four rounds per group of schedule words.
 */
#include "sha256_blocks.hpp"

#include <cpuid.h>
#include <immintrin.h>

namespace vesk_doc::sha256_blocks {

namespace {

// Aligned to 16 bytes because compress_sha_ni reads it four words at a time with an aligned load,
// and 4 * group words is always a 16-byte offset.
alignas(16) constexpr std::uint32_t K[64] = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

// bits must be 1 to 31, as a shift by 32 is undefined in C++; the callers pass 2 to 25.
std::uint32_t rotate_right(std::uint32_t value, int bits)
{
    return (value >> bits) | (value << (32 - bits));
}

std::uint32_t load_big_endian(std::uint8_t const* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | bytes[3];
}

/// The message schedule and rounds four words at a time: SHA-NI keeps the state as the two
/// halves ABEF and CDGH, and the schedule in groups w[g] of four words.
__attribute__((target("sha,sse4.1"))) void compress_sha_ni(
    std::uint32_t state[8], std::uint8_t const* blocks, std::size_t count)
{
    __m128i const byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // These shuffles rearrange the state from a..h order into the ABEF and CDGH halves that
    // sha256rnds2 works on; the shuffles after the loop undo this before storing.
    __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i const*>(&state[0])), 0xB1);
    __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i const*>(&state[4])), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        // Kept to add back after the 64 rounds, as compress_portable adds its round variables to
        // state.
        __m128i const abef_before = abef;
        __m128i const cdgh_before = cdgh;
        __m128i w[16];
        for (int group = 0; group < 16; ++group) {
            // Groups 0 to 3 are the block's own 16 words, byte-swapped within each lane to
            // big-endian. Later groups derive four words from the four groups before, the
            // recurrence compress_portable computes one word at a time.
            if (group < 4) {
                w[group] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<__m128i const*>(blocks + 16 * group)), byte_swap);
            } else {
                __m128i partial = _mm_add_epi32(
                    _mm_sha256msg1_epu32(w[group - 4], w[group - 3]), _mm_alignr_epi8(w[group - 1], w[group - 2], 4));
                w[group] = _mm_sha256msg2_epu32(partial, w[group - 1]);
            }
            __m128i message = _mm_add_epi32(w[group], _mm_load_si128(reinterpret_cast<__m128i const*>(&K[4 * group])));
            // sha256rnds2 does two rounds with the low two words of its third operand; the second
            // call gets the upper pair moved down by the 0x0E shuffle. Each call's result is the
            // new ABEF while the old ABEF serves as CDGH. So the two variables trade roles for one
            // call and carry their right names again after the pair.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

bool has_sha_instructions()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 7 reports SHA in EBX bit 29 and leaf 1 reports SSE4.1 in ECX bit 19; a processor
    // without leaf 7 gets the portable path.
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    bool sha = (ebx >> 29) & 1;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    bool sse41 = (ecx >> 19) & 1;
    return sha && sse41;
}

} // namespace

// Each block's result is added to state before the next block starts, so a block's output depends
// on every block before it.
void compress_portable(std::uint32_t state[8], std::uint8_t const* blocks, std::size_t count)
{
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[64];
        for (int index = 0; index < 16; ++index)
            w[index] = load_big_endian(blocks + 4 * index);
        for (int index = 16; index < 64; ++index) {
            std::uint32_t s0 = rotate_right(w[index - 15], 7) ^ rotate_right(w[index - 15], 18) ^ (w[index - 15] >> 3);
            std::uint32_t s1 = rotate_right(w[index - 2], 17) ^ rotate_right(w[index - 2], 19) ^ (w[index - 2] >> 10);
            w[index] = w[index - 16] + s0 + w[index - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int index = 0; index < 64; ++index) {
            std::uint32_t t1 = h + (rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25))
                + ((e & f) ^ (~e & g)) + K[index] + w[index];
            std::uint32_t t2
                = (rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

void compress(std::uint32_t state[8], std::uint8_t const* blocks, std::size_t count)
{
    // A function-local static is initialised once, on the first call, even when threads race;
    // later calls reuse the answer.
    static bool const hardware = has_sha_instructions();
    if (hardware)
        compress_sha_ni(state, blocks, count);
    else
        compress_portable(state, blocks, count);
}

} // namespace vesk_doc::sha256_blocks
