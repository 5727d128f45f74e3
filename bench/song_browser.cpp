// song_browser <ipod-tree-folder> [runs]
//
// The tree of the reported runs is written by the tests' fixture tool (about a minute):
//   build/tests/bin/make_ipod_tree /tmp/pod60k --tracks 60000 && build/bench/song_browser /tmp/pod60k
//
// Loads the tree in a headless main window and times, as medians of `runs` (5 unless given):
//   search_ms   a search for a word that about 1% of the songs contain, from the list
//               controller's tick after the keystroke until ListBox1c holds every match (typed
//               at once after an empty field: a full walk of the songs);
//   scan_ms     the peer: a bare case-insensitive scan of the same seven columns of the song
//               table, noting the matching rows, with no list, thread or event loop;
//   typing_ms   the same word typed one key at a time, each key's search timed as search_ms is
//               and the keys' times added up;
//   typing_scan_ms  its peer: one bare scan for each text the keys leave in the field;
//   sort_*_ms   ListBox1 (every song) sorted by Size, by Date Added and by Song, each by a
//               heading press;
//   plain_*_ms  their peers: a std::stable_sort of the row numbers by the same column's keys,
//               made beforehand (the numbers the list's key handler gives for Size and Date
//               Added, the cell texts for Song, compared as bytes);
//   max_event_wait_ms  the longest gap between two passes of the event loop during the searches.
// Prints one line:
//
//   search_ms=X scan_ms=Y typing_ms=T typing_scan_ms=U sort_num_ms=A plain_num_ms=A0
//   sort_date_ms=B plain_date_ms=B0 sort_text_ms=C plain_text_ms=C0 max_event_wait_ms=W
//
// and, on standard error, the word searched, its matches and the ratios to the peers.

#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/files/Volumes.h"
#include "platform/runtime/Application.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "support/MainWindow.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include "OwnTemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSearched[] = {1, 2, 3, 4, 5, 7, 8};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool containsIgnoringCase(std::string_view cell, std::string_view word)
{
    return std::search(cell.begin(), cell.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != cell.end();
}

// The peer: every song row whose searched cells contain the word.
std::vector<int> bareScan(const std::string& word)
{
    std::vector<int> rows;
    const int last = Module1::aSongs.Ubound(1);
    for (int row = 1; row <= last; ++row) {
        for (int column : kSearched) {
            const std::string_view cell = Module1::aSongs(row, column);
            if (containsIgnoringCase(cell, word)) {
                rows.push_back(row);
                break;
            }
        }
    }
    return rows;
}

// How many of every `step`-th song row contain the text in a searched cell.
double shareOf(const std::string& text, int step)
{
    int rows = 0;
    int hits = 0;
    for (int row = 1; row <= Module1::aSongs.Ubound(1); row += step) {
        ++rows;
        for (int column : kSearched)
            if (containsIgnoringCase(Module1::aSongs(row, column), text)) {
                ++hits;
                break;
            }
    }
    return rows == 0 ? 0 : static_cast<double>(hits) / rows;
}

// A search text from the songs' own names (one word, or two in a row) that about 1% of the
// songs contain: estimated on a sample of the rows, then the best few measured on all of them.
std::string wordForOnePercent()
{
    std::set<std::string> candidates;
    const int last = Module1::aSongs.Ubound(1);
    for (int row = 1; row <= last; row += std::max(1, last / 300))
        for (int column : {1, 2, 3}) {
            std::vector<std::string> words;
            std::string word;
            for (char c : std::string(Module1::aSongs(row, column)) + " ") {
                if (c == ' ') {
                    if (!word.empty())
                        words.push_back(word);
                    word.clear();
                } else {
                    word += c;
                }
            }
            for (size_t i = 0; i < words.size(); ++i) {
                auto ascii = [](const std::string& w) {
                    return std::all_of(w.begin(), w.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
                };
                if (words[i].size() >= 4 && ascii(words[i]))
                    candidates.insert(words[i]);
                if (i + 1 < words.size() && ascii(words[i]) && ascii(words[i + 1]))
                    candidates.insert(words[i] + " " + words[i + 1]);
            }
        }
    std::vector<std::pair<double, std::string>> ranked;
    for (const std::string& text : candidates)
        ranked.push_back({std::abs(shareOf(text, 30) - 0.01), text});
    std::sort(ranked.begin(), ranked.end());
    std::string best;
    double bestDistance = 1e9;
    for (size_t i = 0; i < ranked.size() && i < 8; ++i) {
        const double distance = std::abs(shareOf(ranked[i].second, 1) - 0.01);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = ranked[i].second;
        }
    }
    return best;
}

// The peer of a sort: the row numbers in a stable order of `keys`, nothing else.
template<class Key>
double plainSortMs(const std::vector<Key>& keys)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const Key* k = keys.data();
    const auto start = Clock::now();
    std::stable_sort(order.begin(), order.end(), [k](int a, int b) { return k[a] < k[b]; });
    const double ms = msSince(start);
    if (order.size() > 1 && k[order.front()] > k[order.back()])
        std::fprintf(stderr, "song_browser: the plain sort left its keys out of order\n");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("song_browser");
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: song_browser <ipod-tree-folder> [runs]\n");
        return 1;
    }
    const std::string folder = fs::absolute(argv[1]).string();
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Away from the user's own settings, inside the folder removed at the end.
    const fs::path home = fs::temp_directory_path() / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);

    platform::Application application(argc, argv);
    platform::testing::setScripted(true);
    MainWindow& window = testsupport::quietMainWindow();
    window.ColWidthTimer.Mode = 0;
    platform::testing::processEventsFor(100);

    platform::testing::SimulatedVolumes::hideRealMounts(true);
    platform::testing::SimulatedVolumes::mount(folder, "Bench iPod");
    window.FindiPodTimer_Action();
    const int songs = Module1::aSongs.Ubound(1);
    window.ListTimer_Action();
    platform::testing::processUntil([&] { return window.ListBox1.ListCount == songs && window.ListBox1.Visible; }, 20000);
    if (songs < 1 || window.ListBox1.ListCount != songs) {
        std::fprintf(stderr, "song_browser: the tree did not load (%d songs)\n", songs);
        return 1;
    }

    const std::string word = wordForOnePercent();
    const size_t expected = bareScan(word).size();

    std::vector<double> scanMs, searchMs, typingMs, typingScanMs, sortNum, sortDate, sortText, plainNum, plainDate,
        plainText;
    double maxWaitMs = 0;
    auto lastPass = Clock::now();
    // Until the search that the tick started has ended, noting the longest gap between passes.
    auto waitForSearch = [&] {
        lastPass = Clock::now();
        platform::testing::processUntil(
            [&] {
                const auto now = Clock::now();
                maxWaitMs = std::max(maxWaitMs, std::chrono::duration<double, std::milli>(now - lastPass).count());
                lastPass = now;
                return !Module1::SearchThreadIsRunning;
            },
            30000);
    };
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const std::vector<int> rows = bareScan(word);
        scanMs.push_back(msSince(start));

        // The keystroke: the field's text and its key event, as typing leaves them. A search of
        // another text before (not one that the word extends) makes this one walk every song.
        window.SearchField.Text = word.substr(1);
        window.SearchField_KeyDown(word.substr(word.size() - 1));
        window.ListTimer_Action();
        waitForSearch();
        window.SearchField.Text = std::string();
        window.ListTimer_Action();
        window.SearchField.Text = word;
        window.SearchField_KeyDown(word.substr(word.size() - 1));
        start = Clock::now();
        window.ListTimer_Action();
        waitForSearch();
        searchMs.push_back(msSince(start));
        if (static_cast<size_t>(window.ListBox1c.ListCount) != rows.size())
            std::fprintf(stderr, "song_browser: the search listed %d rows, the scan found %zu\n",
                         static_cast<int>(window.ListBox1c.ListCount), rows.size());

        // Typed key by key, each key's search ending before the next key, against a bare scan of
        // each text the keys leave.
        window.SearchField.Text = std::string();
        window.ListTimer_Action();
        double typed = 0;
        double scanned = 0;
        for (size_t length = 1; length <= word.size(); ++length) {
            const std::string text = word.substr(0, length);
            auto scanStart = Clock::now();
            const size_t scanFound = bareScan(text).size();
            scanned += msSince(scanStart);
            window.SearchField.Text = text;
            window.SearchField_KeyDown(text.substr(length - 1));
            start = Clock::now();
            window.ListTimer_Action();
            waitForSearch();
            typed += msSince(start);
            if (static_cast<size_t>(window.ListBox1c.ListCount) != scanFound)
                std::fprintf(stderr, "song_browser: typing \"%s\" listed %d rows, the scan found %zu\n", text.c_str(),
                             static_cast<int>(window.ListBox1c.ListCount), scanFound);
        }
        typingMs.push_back(typed);
        typingScanMs.push_back(scanned);

        // Back to every song, then the three sorts.
        window.SearchField.Text = std::string();
        window.ListTimer_Action();
        for (auto [column, times] : {std::pair{Module1::sizCol, &sortNum}, std::pair{SongModule::addedCol, &sortDate},
                                     std::pair{Module1::songCol, &sortText}}) {
            // The peer first, from the keys of the rows as the press finds them.
            if (column == Module1::songCol) {
                std::vector<std::string> texts;
                texts.reserve(static_cast<size_t>(songs));
                const platform::Listbox& all = window.ListBox1;
                for (int row = 0; row < songs; ++row)
                    texts.emplace_back(all.Cell(row, column));
                plainText.push_back(plainSortMs(texts));
            } else {
                std::vector<double> keys;
                if (!window.ListBox1_CompareRows(column, keys) || keys.size() != static_cast<size_t>(songs))
                    std::fprintf(stderr, "song_browser: no keys for column %d\n", column);
                (column == Module1::sizCol ? plainNum : plainDate).push_back(plainSortMs(keys));
            }
            start = Clock::now();
            window.ListBox1.PressHeader(column);
            times->push_back(msSince(start));
        }
    }
    for (const auto& box : platform::testing::shownMessageBoxes())
        std::fprintf(stderr, "message box during the run: %s\n", box.text.c_str());

    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        return median(a) / std::max(1e-9, median(b));
    };
    std::fprintf(stderr,
                 "songs=%d word=\"%s\" matches=%zu (%.2f%%) search/scan=%.2f typing/scans=%.2f sort/plain: num=%.2f "
                 "date=%.2f text=%.2f\n",
                 songs, word.c_str(), expected, 100.0 * static_cast<double>(expected) / songs, ratio(searchMs, scanMs),
                 ratio(typingMs, typingScanMs), ratio(sortNum, plainNum), ratio(sortDate, plainDate),
                 ratio(sortText, plainText));
    std::printf("search_ms=%.1f scan_ms=%.1f typing_ms=%.1f typing_scan_ms=%.1f sort_num_ms=%.1f plain_num_ms=%.1f "
                "sort_date_ms=%.1f plain_date_ms=%.1f sort_text_ms=%.1f plain_text_ms=%.1f max_event_wait_ms=%.1f\n",
                median(searchMs), median(scanMs), median(typingMs), median(typingScanMs), median(sortNum),
                median(plainNum), median(sortDate), median(plainDate), median(sortText), median(plainText), maxWaitMs);
    std::fflush(stdout);
    removeOwnTemporaryFolder();
    std::_Exit(0);
}
