#pragma once

#include <cstdint>

namespace platform {

// An opaque RGB colour as the program's drawing code names it (`RGB(237, 243, 254)`); components
// are 0..255. Values outside that range are clamped when the colour is made.
struct Color {
    int Red = 0;
    int Green = 0;
    int Blue = 0;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue)
        : Red(clamp(red)), Green(clamp(green)), Blue(clamp(blue))
    {
    }

    // 0xRRGGBB, as colour literals are written (`&cEDF3FE`).
    static constexpr Color fromHex(std::uint32_t rgb)
    {
        return Color(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    constexpr std::uint32_t hex() const
    {
        return (std::uint32_t(Red) << 16) | (std::uint32_t(Green) << 8) | std::uint32_t(Blue);
    }

    constexpr bool operator==(const Color& other) const
    {
        return Red == other.Red && Green == other.Green && Blue == other.Blue;
    }
    constexpr bool operator!=(const Color& other) const { return !(*this == other); }

private:
    static constexpr int clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
};

constexpr Color RGB(int red, int green, int blue) { return Color(red, green, blue); }

} // namespace platform
