// Little- and big-endian fields of foreign file formats: integers and IEEE
// reals read from and written into byte buffers, whatever the machine's byte
// order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace engine {

// Byte 0 is the low byte whatever the host order, so bytes 34 12 read as 0x1234; p[1] is promoted
// to int before the shift, so the high byte is not lost.
inline uint16_t load_u16le(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Conversion to the signed type keeps the bit pattern, so 0xFFFF gives -1; the other signed
// loaders and stores work the same way.
inline int16_t load_i16le(const uint8_t *p) { return static_cast<int16_t>(load_u16le(p)); }
inline uint32_t load_u32le(const uint8_t *p) {
    // Each byte is widened to 32 bits before shifting, so a p[3] of 0x80 or more cannot overflow
    // an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t load_i32le(const uint8_t *p) { return static_cast<int32_t>(load_u32le(p)); }
inline uint64_t load_u64le(const uint8_t *p) {
    // Reads eight bytes: the low word at p, the high word at p + 4.
    return static_cast<uint64_t>(load_u32le(p)) | static_cast<uint64_t>(load_u32le(p + 4)) << 32;
}
// bit_cast copies the IEEE bits unchanged, so -0.0 and NaN payloads survive the round trip.
inline float load_f32le(const uint8_t *p) { return std::bit_cast<float>(load_u32le(p)); }
inline double load_f64le(const uint8_t *p) { return std::bit_cast<double>(load_u64le(p)); }

inline void store_u16le(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store_i16le(uint8_t *p, int16_t v) { store_u16le(p, static_cast<uint16_t>(v)); }
inline void store_u32le(uint8_t *p, uint32_t v) {
    // Byte i takes bits 8i to 8i+7, so 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void store_i32le(uint8_t *p, int32_t v) { store_u32le(p, static_cast<uint32_t>(v)); }
inline void store_u64le(uint8_t *p, uint64_t v) {
    store_u32le(p, static_cast<uint32_t>(v));
    store_u32le(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void store_f32le(uint8_t *p, float v) { store_u32le(p, std::bit_cast<uint32_t>(v)); }
inline void store_f64le(uint8_t *p, double v) { store_u64le(p, std::bit_cast<uint64_t>(v)); }

// Big-endian 32-bit integers (the lengths and offsets of shapefiles).
inline uint32_t load_u32be(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}
inline int32_t load_i32be(const uint8_t *p) { return static_cast<int32_t>(load_u32be(p)); }
inline void store_u32be(uint8_t *p, uint32_t v) {
    // The first byte takes the highest bits, so 100 is written as 00 00 00 64.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void store_i32be(uint8_t *p, int32_t v) { store_u32be(p, static_cast<uint32_t>(v)); }

}  // namespace engine
