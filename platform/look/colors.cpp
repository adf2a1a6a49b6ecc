#include "platform/look/colors.h"

#include <array>

namespace platform {

namespace {

// The standard scheme's system colours 0..24, as 0x00RRGGBB.
constexpr std::array<QRgb, 25> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1,
};

constexpr quint32 kSystemColorFlag = 0x80000000;

}  // namespace

QColor OleColor(quint32 value) {
    if (value & kSystemColorFlag) {
        const quint32 index = value & 0xFF;
        return index < kSystemColors.size() ? QColor(kSystemColors[index]) : QColor(Qt::black);
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace platform
