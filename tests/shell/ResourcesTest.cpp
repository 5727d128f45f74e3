/*
 * Checks the texts and pictures that the program takes from its resources. Texts are looked up in
 * a shared translation table at each call and fall back to a built-in default, so the tests clear
 * that table before relying on it. Pictures go through a slot that keeps the first one it manages
 * to load.
 */
#include "shell/Language.h"
#include "shell/Pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Language, DefaultsWithoutTranslations)
{
    Language::translations().clear();
    EXPECT_EQ(Language::kCopyButtonText(), "Copy");
    EXPECT_EQ(Language::kCopyButtonHelp(), "Copy Songs from iPod to Mac");
    EXPECT_EQ(Language::kAddButtonText(), "Add to iTunes");
    EXPECT_EQ(Language::kAddButtonHelp(), "Add the selected songs to the iTunes Library");
    EXPECT_EQ(Language::kNumber(), "Number");
    EXPECT_EQ(Language::kSongTitle(), "Song Title");
    EXPECT_EQ(Language::kExportMsgHeading(), "Tab Seperated List Export");
    // rfind with position 0 tests for a prefix, so only the beginning of the long text is fixed
    // here.
    EXPECT_EQ(Language::kExportMsg().rfind("This function will export a tab seperated list", 0), 0u);
}

TEST(Language, TranslationIsLookedUpByTheConstantsFullName)
{
    Language::translations().clear();
    // The key is the class name, a dot and the constant's name. One entry changes one text, and
    // the others keep their defaults.
    Language::translations()["Language.kAddButtonText"] = "Zu iTunes hinzuf\xC3\xBCgen";
    EXPECT_EQ(Language::kAddButtonText(), "Zu iTunes hinzuf\xC3\xBCgen");
    EXPECT_EQ(Language::kAddButtonHelp(), "Add the selected songs to the iTunes Library");
    EXPECT_EQ(Language::kCopyButtonText(), "Copy");
    // Asked again at every call, so a change shows at once.
    Language::translations().clear();
    EXPECT_EQ(Language::kAddButtonText(), "Add to iTunes");
}

TEST(Pictures, EveryProjectPictureIsInTheResources)
{
    // Pairs a name for the failure trace with the accessor function and the expected size in
    // pixels.
    struct Case {
        const char* name;
        platform::PictureRef (*accessor)();
        int width;
        int height;
    };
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
        ASSERT_FALSE(picture.isNil());
        EXPECT_EQ(picture->Width.get(), c.width);
        EXPECT_EQ(picture->Height.get(), c.height);
        // Loaded once and kept: every caller gets the same object.
        EXPECT_EQ(c.accessor().get(), picture.get());
    }
}

// A failed load is not remembered: the first get returns nil after one load, the second loads
// again and succeeds, and the third returns the same object with the count still at 2.
TEST(Pictures, SlotReadsOnceAndRetriesWhileMissing)
{
    int loads = 0;
    bool present = false;
    // Captures by reference, so setting present later changes what the next load returns.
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
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(slot.get().get(), first.get());
    EXPECT_EQ(loads, 2);

    // Without a loader argument the slot uses its default one, and an id that has no picture gives
    // nil.
    EXPECT_TRUE(shell::PictureSlot(999).get().isNil());
}

} // namespace
