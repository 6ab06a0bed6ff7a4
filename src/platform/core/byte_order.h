/*
 * Builds and splits integers byte by byte with shifts, so the result depends neither on the
 * machine's own byte order nor on the pointer's alignment. No length is checked: the caller must
 * provide all the bytes.
 */
#pragma once
// Reading and writing fixed-size integers in the byte orders file formats
// use, from and to raw bytes.

#include <cstdint>

namespace tav::bytes {

// Goes from the last byte down: 34 12 gives 0x12, then 0x1234. The cast stops bytes from 0x80 up
// from being sign-extended. `count` may be at most 4.
inline std::uint32_t le(const char *p, int count)
{
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(p[i]);
    return v;
}

inline std::uint16_t le16(const char *p) { return std::uint16_t(le(p, 2)); }
inline std::uint32_t le32(const char *p) { return le(p, 4); }
inline std::uint64_t le64(const char *p) { return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32; }

inline std::uint32_t be32(const char *p)
{
    return std::uint32_t(std::uint8_t(p[0])) << 24 | std::uint32_t(std::uint8_t(p[1])) << 16 |
           std::uint32_t(std::uint8_t(p[2])) << 8 | std::uint32_t(std::uint8_t(p[3]));
}

inline void putLe(char *p, std::uint64_t v, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

inline void putBe(char *p, std::uint64_t v, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = char((v >> (8 * (count - 1 - i))) & 0xFF);
}

}  // namespace tav::bytes
