// The reader's UTF-16 decoding gives exactly what the platform's converter gives.

#include "device/Utf16Text.h"

#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

#include <random>

TEST(Utf16Text, AgreesWithThePlatformOnAnyBytes)
{
    std::mt19937 random(99);
    // Units drawn so that surrogates, pairs and their halves in every order come up often.
    const uint16_t interesting[] = {0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                                    0xE000, 0xFFFD, 0xFFFF, 0x0000, 0x3042, 0xD834, 0xDD1E};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const size_t units = random() % (round < 2900 ? 40 : 5000);
        // Every other round is mostly ASCII, with runs long and short between other units, as
        // device texts are; the others are mostly the units above.
        const bool mostlyAscii = round % 2 == 0;
        for (size_t i = 0; i < units; ++i) {
            uint16_t u;
            if (mostlyAscii && random() % 8)
                u = static_cast<uint16_t>(random() % 0x80);
            else
                u = random() % 3 ? interesting[random() % std::size(interesting)] : static_cast<uint16_t>(random());
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        if (random() % 4 == 0)
            bytes += static_cast<char>(random());
        const std::string expected = platform::utf16ToUtf8(bytes, platform::ByteOrder::LittleEndian);
        ASSERT_EQ(device::utf16Text(device::ByteView(bytes)), expected) << "round " << round;
    }
    EXPECT_EQ(device::utf16Text(device::ByteView()), "");
}
