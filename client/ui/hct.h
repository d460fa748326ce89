#pragma once

#include <cstdint>

namespace tandry {

// The HCT colour space (CAM16 hue and chroma, L* tone) under the standard sRGB viewing conditions, and the
// tonal palettes built on it. Colours are 0xAARRGGBB.
struct Hct {
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromArgb(std::uint32_t argb);
    // The colour of that hue and tone whose chroma is closest to the one asked for (lower where the tone
    // cannot carry it).
    static std::uint32_t toArgb(double hue, double chroma, double tone);
};

double lstarFromArgb(std::uint32_t argb);

// A tonal palette: one hue and chroma, any tone from 0 (black) to 100 (white).
class TonalPalette {
public:
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma) {}
    std::uint32_t tone(double tone) const { return Hct::toArgb(m_hue, m_chroma, tone); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

} // namespace tandry
