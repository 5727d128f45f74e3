/*
 * Checks the texts and pictures the program loads at run time. The translation tests write small
 * .qm files into a scratch folder, choose a language through environment variables, call load()
 * and then read the texts through the Language functions. What is loaded is shared by the process,
 * so the order matters: files and variables first, then load(), then the texts, and the fixture
 * drops the translation at the end. The picture tests go through the accessor functions, and
 * through a PictureSlot with a counting loader that shows when a picture is read again.
 */
#include "shell/Language.h"
#include "shell/Pictures.h"

#include "platform/runtime/Translations.h"
#include "support/Environment.h"
#include "support/ScratchFolder.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

namespace {

// A translation file as Qt's release tool writes it: the magic, then the hash table and the
// messages, each a tagged block. Only what a lookup reads is written (context, source text,
// translation, and the hash of the source text that finds it).
void writeTranslationFile(const std::filesystem::path& path, const std::map<std::string, std::string>& texts)
{
    // Appends the value with its highest byte first, whatever the machine's own order: 14 becomes
    // 00 00 00 0e.
    auto put32 = [](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xff));
    };
    // Must give the same value as Qt's own hash of the source text, or the lookup misses the
    // message. For "ab", h is 0x61 after the first letter, then 0x610 + 0x62 = 0x672.
    auto elfHash = [](const std::string& text) {
        uint32_t h = 0;
        for (const unsigned char c : text) {
            h = (h << 4) + c;
            const uint32_t g = h & 0xf0000000u;
            // Folds the top four bits back into bits 4 to 7 before they are cleared, so that the
            // next shift by four pushes nothing out of the 32 bits.
            if (g)
                h ^= g >> 24;
            h &= ~g;
        }
        // Zero is replaced by 1, as Qt does, so an empty text hashes to 1.
        return h ? h : 1u;
    };
    std::string messages;
    std::vector<std::pair<uint32_t, uint32_t>> hashes;
    for (const auto& [key, translation] : texts) {
        // The offset is taken before the message is appended, so it points at the message's first
        // byte within the block.
        hashes.emplace_back(elfHash(key), static_cast<uint32_t>(messages.size()));
        const QString text = QString::fromStdString(translation);
        messages.push_back(3);
        // The length counts bytes, two for each UTF-16 unit: "Ajouter" has 7 units and is written
        // as 14.
        put32(messages, static_cast<uint32_t>(text.size() * 2));
        for (const QChar c : text) {
            messages.push_back(static_cast<char>(c.unicode() >> 8));
            messages.push_back(static_cast<char>(c.unicode() & 0xff));
        }
        messages.push_back(6);
        put32(messages, static_cast<uint32_t>(key.size()));
        messages += key;
        messages.push_back(7);
        // The length of the context name that follows; the two must be changed together.
        put32(messages, 8);
        messages += "Language";
        // Ends the message. Without it a reader would run on into the next one.
        messages.push_back(1);
    }
    // Qt finds a hash by binary search, so the table must be in ascending order; the map gives the
    // messages in the order of their keys instead.
    std::sort(hashes.begin(), hashes.end());
    std::string hashTable;
    for (const auto& [hash, offset] : hashes) {
        put32(hashTable, hash);
        put32(hashTable, offset);
    }
    // The literal holds no zero byte, so building the string from it keeps all 16 bytes.
    std::string file = "\x3c\xb8\x64\x18\xca\xef\x9c\x95\xcd\x21\x1c\xbf\x60\xa1\xbd\xdd";
    file.push_back(0x42);
    put32(file, static_cast<uint32_t>(hashTable.size()));
    file += hashTable;
    file.push_back(0x69);
    put32(file, static_cast<uint32_t>(messages.size()));
    file += messages;
    // Binary mode keeps the bytes as they are. The temporary stream is closed at the end of this
    // statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << file;
}

// Holds the three variables that go before LANG for the length of a test, so that setting LANG
// alone decides the language whatever the machine's own settings are.
class Translations : public ::testing::Test {
protected:
    void SetUp() override { folder = scratch.path(); }
    // The language found afresh from the environment set by the test.
    bool load() { return platform::loadTranslations(folder.string()); }
    void TearDown() override { platform::loadTranslations(std::string()); }

    testsupport::ScratchFolder scratch{"translations"};
    std::filesystem::path folder;
    testsupport::EnvironmentVariable lcAll{"LC_ALL", std::nullopt};
    testsupport::EnvironmentVariable lcMessages{"LC_MESSAGES", std::nullopt};
    testsupport::EnvironmentVariable language{"LANGUAGE", std::nullopt};
};

// Every text the program looks up, by the key a translation stores it under.
struct LocalizedText {
    const char* key;
    std::string (*text)();
};
// Holds functions and not strings, so the same table gives the defaults or the translations,
// depending on what is loaded at the time of the call.
const LocalizedText kLocalizedTexts[] = {
    {"Language.kCopyButtonText", &::Language::kCopyButtonText},
    {"Language.kCopyButtonHelp", &::Language::kCopyButtonHelp},
    {"Language.kAddButtonText", &::Language::kAddButtonText},
    {"Language.kAddButtonHelp", &::Language::kAddButtonHelp},
    {"Language.kNumber", &::Language::kNumber},
    {"Language.kSongTitle", &::Language::kSongTitle},
    {"Language.kExportMsgHeading", &::Language::kExportMsgHeading},
    {"Language.kExportMsg", &::Language::kExportMsg},
};

// Reads the texts afresh in the order of the table, so that two results can be compared element by
// element.
std::vector<std::string> shownTexts()
{
    std::vector<std::string> texts;
    for (const LocalizedText& t : kLocalizedTexts)
        texts.push_back(t.text());
    return texts;
}

TEST_F(Translations, DefaultsWithoutATranslationForTheUsersLanguage)
{
    platform::loadTranslations(std::string());
    const std::vector<std::string> defaults = shownTexts();
    for (const std::string& text : defaults)
        EXPECT_FALSE(text.empty());

    // German translates every text.
    std::map<std::string, std::string> german;
    std::vector<std::string> inGerman;
    for (const LocalizedText& t : kLocalizedTexts) {
        // Building the translation from the key makes each one different, so a text looked up
        // under another one's key is noticed.
        german[t.key] = std::string("de: ") + t.key;
        inGerman.push_back(german[t.key]);
    }
    writeTranslationFile(folder / "melodrift_de.qm", german);
    // Gives the Spanish case below a folder with more than one language in it, neither of them the
    // one asked for.
    writeTranslationFile(folder / "melodrift_fr.qm", {{"Language.kAddButtonText", "Ajouter"}});
    {
        testsupport::EnvironmentVariable lang("LANG", "de_DE.UTF-8");
        ASSERT_TRUE(load());
        EXPECT_EQ(shownTexts(), inGerman);
    }
    // A language with none among those installed, and then the folder missing altogether: every
    // text is its default again, nothing of the translation loaded before is left.
    {
        testsupport::EnvironmentVariable lang("LANG", "es_ES.UTF-8");
        EXPECT_FALSE(load());
        EXPECT_EQ(shownTexts(), defaults);
    }
    {
        testsupport::EnvironmentVariable lang("LANG", "de_DE.UTF-8");
        ASSERT_TRUE(load());
        // LANG still names German, which has just loaded, so only the missing folder can make this
        // fail.
        EXPECT_FALSE(platform::loadTranslations((folder / "missing").string()));
        EXPECT_EQ(shownTexts(), defaults);
    }
}

TEST_F(Translations, TheUsersLanguagesTranslationIsUsedByTheConstantsFullName)
{
    // The two escapes are the UTF-8 bytes of "ü". The second one ends before the "g", which is not
    // a hexadecimal digit.
    writeTranslationFile(folder / "melodrift_de.qm", {{"Language.kAddButtonText", "Zu iTunes hinzuf\xC3\xBCgen"},
                                                      {"Language.kNumber", "Nummer"}});
    writeTranslationFile(folder / "melodrift_fr.qm", {{"Language.kAddButtonText", "Ajouter"}});
    {
        // The region's file is missing: the language's serves.
        testsupport::EnvironmentVariable lang("LANG", "de_AT.UTF-8");
        ASSERT_TRUE(load());
        EXPECT_EQ(::Language::kAddButtonText(), "Zu iTunes hinzuf\xC3\xBCgen");
        EXPECT_EQ(::Language::kNumber(), "Nummer");
        // Not translated: the default.
        EXPECT_EQ(::Language::kAddButtonHelp(), "Add the selected songs to the iTunes Library");
        EXPECT_EQ(::Language::kCopyButtonText(), "Copy");
    }
    {
        // LC_MESSAGES is before LANG, and LANGUAGE's list before both.
        testsupport::EnvironmentVariable lang("LANG", "de_DE.UTF-8");
        testsupport::EnvironmentVariable messages("LC_MESSAGES", "fr_FR.UTF-8");
        ASSERT_TRUE(load());
        EXPECT_EQ(::Language::kAddButtonText(), "Ajouter");
        // Added while LC_MESSAGES still names French, so a German text proves that the list goes
        // first. It also shows the list being walked: there is no Italian file, so "de" is taken.
        testsupport::EnvironmentVariable list("LANGUAGE", "it:de");
        ASSERT_TRUE(load());
        EXPECT_EQ(::Language::kAddButtonText(), "Zu iTunes hinzuf\xC3\xBCgen");
    }
    {
        // The C locale has no language: LANGUAGE does not count then, as for the C library.
        testsupport::EnvironmentVariable all("LC_ALL", "C.UTF-8");
        // A German file is in the folder, so it is the C locale that makes the load fail, and not
        // a missing translation.
        testsupport::EnvironmentVariable list("LANGUAGE", "de");
        EXPECT_FALSE(load());
        EXPECT_EQ(::Language::kAddButtonText(), "Add to iTunes");
    }
}

TEST(Pictures, EveryProjectPictureIsInTheResources)
{
    struct Case {
        const char* name;
        platform::PictureRef (*accessor)();
        int width;
        int height;
    };
    // A mask has the size of the picture it belongs to: 128 for the iconback pair, 16 for the
    // close_16 pair.
    const std::vector<Case> cases = {
        {"iconback", &iconback, 128, 128},
        {"iconbackMask", &iconbackMask, 128, 128},
        {"BkupButtonIcon", &BkupButtonIcon, 32, 32},
        {"CopyButtonIcon", &CopyButtonIcon, 32, 32},
        {"EjectButtonIcon", &EjectButtonIcon, 32, 32},
        {"mask4all", &mask4all, 32, 32},
        {"PlaylistButtonIcon", &PlaylistButtonIcon, 32, 32},
        {"RefreshButtonIcon", &RefreshButtonIcon, 32, 32},
        {"SettingButtonIcon", &SettingButtonIcon, 32, 32},
        {"AddButtonIcon", &AddButtonIcon, 32, 32},
        {"close_16", &close_16, 16, 16},
        {"close_16_mask", &close_16_mask, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PictureRef picture = c.accessor();
        // Ends the test at the first missing picture, because the lines below reach through the
        // reference.
        ASSERT_FALSE(picture.isNil());
        EXPECT_EQ(picture->Width.get(), c.width);
        EXPECT_EQ(picture->Height.get(), c.height);
        // Loaded once and kept: every caller gets the same object.
        EXPECT_EQ(c.accessor().get(), picture.get());
    }
}

TEST(Pictures, SlotReadsOnceAndRetriesWhileMissing)
{
    int loads = 0;
    bool present = false;
    // Takes the counter and the switch by reference, so the test can make the picture appear
    // between two calls and see how often the slot asked.
    shell::PictureSlot slot(181, [&](int id) -> platform::PictureRef {
        ++loads;
        EXPECT_EQ(id, 181);
        return present ? platform::makeRef<platform::Picture>(8, 8) : nullptr;
    });
    EXPECT_TRUE(slot.get().isNil());
    EXPECT_EQ(loads, 1);
    present = true;
    platform::PictureRef first = slot.get();
    ASSERT_FALSE(first.isNil());
    // One load failed and one succeeded: a nil result is not kept, so the slot asked again.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(slot.get().get(), first.get());
    // Still 2, since the picture found is kept and the loader is not called for it again.
    EXPECT_EQ(loads, 2);

    // Without a loader of its own the slot uses the default one, which gives nil for an id that
    // has no picture.
    EXPECT_TRUE(shell::PictureSlot(999).get().isNil());
}

} // namespace
