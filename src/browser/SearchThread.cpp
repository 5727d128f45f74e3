// The search of the current song view, run as a cooperative thread so that the window stays
// responsive while it walks up to 60,000 songs.

#include "browser/SearchThread.h"

#include "browser/BrowserState.h"
#include "browser/PlaylistWindow.h"
#include "browser/SearchText.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/runtime/Yield.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// The columns searched: Song, Artist, Album, Genre, Type, Composer, Comments.
constexpr std::array<int, 7> kSearchedColumns = {1, 2, 3, 4, 5, 7, 8};

// The end of every search, however it ends: the list controller starts no other search while
// the running flag stays set.
class SearchEnd {
public:
    explicit SearchEnd(MainWindow& window) : m_window(window) {}
    ~SearchEnd()
    {
        m_window.SearchProgressWheel.Visible = false;
        Module1::SearchThreadIsRunning = false;
        Module1::KillSearchNow = false;
    }
    SearchEnd(const SearchEnd&) = delete;
    SearchEnd& operator=(const SearchEnd&) = delete;

private:
    MainWindow& m_window;
};

// Where the rows come from: the song table (rows 1 on) or a song list (rows 0 on). Cells are
// read through the source each time, since the list controller may rebuild a list, or a load
// replace the table, while the search waits at a yield.
class Source {
public:
    explicit Source(platform::Listbox* list) : m_list(list) {}

    int firstRow() const { return m_list ? 0 : 1; }
    int lastRow() const { return m_list ? m_list->ListCount - 1 : Module1::aSongs.Ubound(1); }
    int columnCount() const { return m_list ? static_cast<int>(m_list->ColumnCount) : Module1::aSongs.columnCount(); }

    // The cell as a view: into the table, or into `scratch` for a list.
    std::string_view cell(int row, int column, std::string& scratch) const
    {
        if (!m_list)
            return Module1::aSongs(row, column);
        scratch = static_cast<const platform::Listbox&>(*m_list).Cell(row, column);
        return scratch;
    }

    // What the rows hold now: while it stays the same, a walk of them finds what it found before.
    // A list's rows may show the song table's, so the table counts for a list too.
    std::pair<uint64_t, uint64_t> state() const
    {
        return {m_list ? m_list->contentVersion() : 0, Module1::aSongs.version()};
    }
    const platform::Listbox* list() const { return m_list; }

private:
    platform::Listbox* m_list;
};

// The last search that walked its source to the end with one text: the rows it found. A key
// that only extends that text can only find some of those rows again, so the next search walks
// them alone instead of the whole source, and finds what a full walk would.
struct LastSearch {
    bool usable = false;
    const platform::Listbox* source = nullptr;
    std::pair<uint64_t, uint64_t> state;
    std::string text;
    std::vector<int> rows;

    bool narrows(const Source& from, const std::string& newText) const
    {
        return usable && source == from.list() && state == from.state() && !text.empty() &&
            newText.size() >= text.size() && newText.compare(0, text.size(), text) == 0;
    }
};

LastSearch lastSearch;

// The results list takes the place of the song list that the search walks.
void showResultsList(MainWindow& window)
{
    window.SearchProgressWheel.Visible = true;
    window.ListBox1c.DeleteAllRows();
    window.ListBox1c.SortedColumn = -1; // the results come in their source's order
    window.ListBox1.Visible = false;
    window.ListBox1b.Visible = false;
    window.ListBox1d.Visible = false;
    window.ListBox1c.Visible = true;
}

// The list the search walks (none: the song table), with the results list moved to where it
// stands.
platform::Listbox* chooseSource(MainWindow& window, bool playlistChosen)
{
    platform::Listbox* sourceList = nullptr;
    platform::Listbox* place = &window.ListBox1;
    if (playlistChosen) {
        sourceList = &window.ListBox1d;
        place = &window.ListBox1d;
    } else if (Module1::mainListHoldsRecoveredRows) {
        // Songs recovered from a damaged database live only in the main list: there is no song
        // table behind them, so the search walks what the list shows.
        sourceList = &window.ListBox1;
    } else if (!Module1::mainListboxWasVisible) {
        sourceList = &window.ListBox1b;
    }
    if (window.ListBox1c.Top != place->Top) {
        window.ListBox1c.Top = place->Top.get();
        window.ListBox1c.Height = place->Height.get();
    }
    return sourceList;
}

// Whether the text is in one of the searched columns of `row`; `stopped` is set when the search
// was told to stop first.
bool rowMatches(const Source& source, const browser::SearchText& searched, int row, std::string& scratch, bool& stopped)
{
    for (int column : kSearchedColumns) {
        if (Module1::KillSearchNow) {
            stopped = true;
            return false;
        }
        // A row that went while the search waited ends the walk.
        if (row > source.lastRow() || column >= source.columnCount())
            return false;
        if (searched.foundIn(source.cell(row, column, scratch)))
            return true;
        platform::Yield();
    }
    return false;
}

void addResult(MainWindow& window, const Source& source, int row, std::vector<std::string>& cells, std::string& scratch)
{
    if (!source.list() && window.ListBox1c.ColumnCount <= source.columnCount()) {
        // The song table's row, shown from the table as the song list shows it.
        window.ListBox1c.AddRowFrom(Module1::aSongs, row);
        return;
    }
    const int columns = std::min<int>(window.ListBox1c.ColumnCount, source.columnCount());
    cells.resize(static_cast<size_t>(std::max(columns, 1)));
    for (int c = 0; c < columns; ++c)
        cells[static_cast<size_t>(c)] = std::string(source.cell(row, c, scratch));
    window.ListBox1c.AddRow(cells);
}

// Walks the rows, showing and keeping in `found` those that hold the text: every row of the
// source, or only `candidates` when `narrowing`, in source order either way. True when the walk
// went through every row it had to.
bool walkRows(MainWindow& window, const Source& source, browser::SearchText& searched, bool narrowing,
              const std::vector<int>& candidates, std::vector<int>& found)
{
    std::string scratch;
    std::vector<std::string> cells;
    bool walkedAll = false;
    size_t next = 0;
    auto nextRow = [&]() -> int {
        if (narrowing)
            return next < candidates.size() ? candidates[next++] : -1;
        const int row = next == 0 ? source.firstRow() : static_cast<int>(next);
        next = static_cast<size_t>(row) + 1;
        return row;
    };
    try {
        for (int row = nextRow(); row >= 0; row = nextRow()) {
            if (row > source.lastRow()) {
                walkedAll = !narrowing;
                break;
            }
            if (Module1::KillSearchNow)
                break;
            // The field is read once per row: a change of it is typed keys, which also ask for
            // a new search.
            const std::string fieldText = window.SearchField.Text.get();
            if (fieldText != searched.text())
                searched = browser::SearchText(fieldText);
            bool stopped = false;
            const bool matched = rowMatches(source, searched, row, scratch, stopped);
            if (stopped)
                break;
            if (row > source.lastRow())
                break;
            if (matched) {
                found.push_back(row);
                addResult(window, source, row, cells, scratch);
            }
            platform::Yield();
        }
        if (narrowing && next >= candidates.size() && !Module1::KillSearchNow)
            walkedAll = true;
    } catch (const platform::OutOfBoundsException&) {
        // The source shrank under the search between two of its checks: what was found stays.
        walkedAll = false;
    }
    return walkedAll;
}

} // namespace

void SearchThread::Event_Run()
{
    MainWindow& window = MainWindow::instance();
    SearchEnd end(window);
    showResultsList(window);

    const bool playlistChosen = Module1::playlistWindowIsOpen && PlaylistWindow::instance().PlaylistBox.ListIndex > 0;
    const Source source(chooseSource(window, playlistChosen));

    const std::string startText = window.SearchField.Text;
    browser::SearchText searched(startText);
    // The rows to walk: every row of the source, or the last search's finds when the text only
    // grew since.
    const bool narrowing = lastSearch.narrows(source, startText);
    std::vector<int> candidates;
    if (narrowing)
        candidates.swap(lastSearch.rows);
    lastSearch.usable = false;
    const std::pair<uint64_t, uint64_t> startState = source.state();
    std::vector<int> found;
    const bool walkedAll = walkRows(window, source, searched, narrowing, candidates, found);

    // Kept only for a walk of one text over rows that stayed as they were from start to end.
    if (walkedAll && window.SearchField.Text.get() == startText && searched.text() == startText &&
        source.state() == startState) {
        lastSearch.usable = true;
        lastSearch.source = source.list();
        lastSearch.state = startState;
        lastSearch.text = startText;
        lastSearch.rows.swap(found);
    }

    if (playlistChosen && Module1::playlistWindowIsOpen)
        PlaylistWindow::instance().CloneButton.Enabled = false;
}
