// Name lists without duplicates: the indexed list and the plain scan agree, and names the
// platform calls equal always meet under one key.

#include "device/DistinctNames.h"

#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<std::string> entries(const platform::Array<std::string>& a)
{
    std::vector<std::string> out;
    for (const std::string& s : a)
        out.push_back(s);
    return out;
}

} // namespace

TEST(DistinctNames, KeepsTheFirstSpellingAndAppendsOnlyNewNames)
{
    platform::Array<std::string> list;
    device::DistinctNames names(list);
    EXPECT_TRUE(names.add("Abba"));
    EXPECT_FALSE(names.add("ABBA"));
    EXPECT_TRUE(names.add("Abba "));
    EXPECT_TRUE(names.add(""));
    EXPECT_FALSE(names.add(""));
    EXPECT_EQ(entries(list), (std::vector<std::string>{"Abba", "Abba ", ""}));
}

TEST(DistinctNames, AgreesWithComparingEveryEntry)
{
    // Names in several scripts, with case variants and the letters whose folding comes from
    // outside ASCII (the Kelvin sign, the long s, final sigma).
    const std::vector<std::string> pool = {
        "the beatles", "The Beatles", "THE BEATLES", "Björk", "BJÖRK", "björk", "Кино", "КИНО", "кино",
        "Σίσυφος", "ΣΊΣΥΦΟΣ", "σίσυφοσ", "宇多田ヒカル", "坂本龍一", "فيروز", "लता", "k", "K", "\u212A", "s", "S",
        "\u017F", "ß", "ss", "SS", "ẞ", "İstanbul", "istanbul", "ǅ", "ǆ", "Ǆ", "", " ", "a\xC3", "a\x80", "\xFF",
        "Crème", "CRÈME", "😀", "𝄞 Clef", "𝄞 clef", "Ａ", "ａ",
    };
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        platform::Array<std::string> indexed;
        platform::Array<std::string> scanned;
        device::DistinctNames names(indexed);
        for (int i = 0; i < 60; ++i) {
            const std::string& name = pool[random() % pool.size()];
            names.add(name);
            device::addDistinctName(scanned, name);
        }
        EXPECT_EQ(entries(indexed), entries(scanned));
    }
    for (const std::string& a : pool) {
        for (const std::string& b : pool) {
            if (platform::textEquals(a, b)) {
                EXPECT_EQ(device::DistinctNames::foldKey(a), device::DistinctNames::foldKey(b)) << a << " / " << b;
            }
        }
    }
}

TEST(DistinctNames, CountsTheEntriesAlreadyThere)
{
    platform::Array<std::string> list{"", "Solo"};
    device::DistinctNames names(list);
    EXPECT_FALSE(names.add(""));
    EXPECT_FALSE(names.add("SOLO"));
    EXPECT_TRUE(names.add("Duo"));
    EXPECT_EQ(list.Ubound(), 2);
}
