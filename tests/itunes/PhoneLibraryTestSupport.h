#pragma once

// A simulated phone with real audio files, plugged in and its songs listed by the program, and a
// fresh music library with its music folder known: the add and clone runs then fetch from the
// phone.

#include "itunes/LibraryTestSupport.h"
#include "mobiledevice/PhoneTestSupport.h"

#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/MusicLibrarySeam.h"
#include "platform/runtime/Timer.h"

#include <functional>
#include <string>
#include <vector>

namespace librarytest {

class PhoneLibrary : public mobiledevicetest::PhoneFixture {
protected:
    static constexpr int kPhoneTracks = 12;

    void SetUp() override
    {
        PhoneFixture::SetUp();
        Module1::needToAddToLibrary = false;
        Module1::preserveRatings = true;
        Module1::OverwriteTags = true;
        Module1::createLogFiles = false;
        giveThePhoneSongs(kPhoneTracks, "Library Phone");
        MobileDevice::displayiPhoneBuffer = false;
        window->ListTimer.Mode = 2;
        plugIn();
        ASSERT_TRUE(platform::testing::processUntil(
            [&] { return window->ListBox1.Visible && window->ListBox1.ListCount == kPhoneTracks; }, 20000))
            << "the phone's songs were not listed";
        ASSERT_TRUE(MobileDevice::connected);
        tagTrackNumbers(phone);
        useFreshLibrary();
        SongModule::iTunesMusicFolder =
            platform::FolderItem::fromPath(musiclibrary::MusicLibrary::shared().musicFolderPath());
    }
    void TearDown() override
    {
        m_duringFetch.Mode = 0;
        musiclibrary::testing::thaw();
        window->ListTimer.Mode = 0;
        PhoneFixture::TearDown();
    }

    // The phone's file of a song-table row, and its path on the phone.
    fs::path phoneFile(int row) const { return deviceFile(phone, std::string(Module1::aSongs(row, Module1::fldCol))); }
    std::string phonePath(int row) const { return "/" + fs::relative(phoneFile(row), phone).string(); }

    // Each row's Location replaced by one that names no place on the phone, though a careless
    // join of its fields would still reach the song's own file: the row's own Location with one
    // field spoilt (".", "..", empty, holding "/"), or no Location at all.
    void spoilLocations(const std::vector<int>& rows)
    {
        ASSERT_GE(rows.size(), 5u);
        for (size_t k = 0; k < rows.size(); ++k) {
            const std::string real = std::string(Module1::aSongs(rows[k], Module1::fldCol));
            const size_t second = real.find(':', 1); // ":iPod_Control" | ":Music:F00:name"
            const size_t third = real.find(':', second + 1);
            ASSERT_NE(third, std::string::npos) << real;
            std::string spoilt;
            switch (k % 5) {
            case 0: spoilt = real.substr(0, second) + ":." + real.substr(second); break;
            case 1: spoilt = real.substr(0, second) + ":" + real.substr(second); break;
            case 2: spoilt = real.substr(0, third) + ":.." + real.substr(second); break;
            case 3: spoilt = real.substr(0, third) + "/" + real.substr(third + 1); break;
            case 4: spoilt = ""; break;
            }
            Module1::aSongs.setCell(rows[k], Module1::fldCol, spoilt);
        }
    }

    // Runs `action` once on the event loop while the song of `row` is fetched. The song's file is
    // made large, so that its fetch spans many turns of the event loop.
    void whileFetching(int row, std::function<void()> action)
    {
        writeWav(phoneFile(row), 64 * 1024 * 1024);
        const double size = static_cast<double>(fs::file_size(phoneFile(row)));
        m_duringFetch.Period = 1;
        m_duringFetch.Mode = 2;
        m_duringFetch.Action = [this, size, action] {
            if (m_fetchSeen || MobileDevice::currFileSize != size)
                return;
            m_fetchSeen = true;
            action();
        };
    }
    bool fetchSeen() const { return m_fetchSeen; }

    // Pulls the phone out while the song of `row` is fetched, and has the program hear of it at
    // once, as its window does a moment later: the song table and the playlists go with the phone.
    void unplugWhileFetching(int row)
    {
        whileFetching(row, [] {
            platform::testing::SimulatedPhones::unplug(mobiledevicetest::kPhone);
            MobileDevice::Callback_Trigger();
        });
    }

    // The names of the library's tracks, in library order.
    static std::vector<std::string> trackNames()
    {
        std::vector<std::string> names;
        for (const musiclibrary::Track& t : musiclibrary::MusicLibrary::shared().tracks())
            names.push_back(t.name);
        return names;
    }

private:
    platform::Timer m_duringFetch;
    bool m_fetchSeen = false;
};

} // namespace librarytest
