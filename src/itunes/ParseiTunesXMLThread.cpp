/*
 * Loads an iTunes library file into seven parallel arrays and hands over to compareWithDevice,
 * holding the library-job mark for the whole run. Event_Run guards the start, empties the arrays,
 * reads the file into memory and passes the text to readLibrary, which checks the application
 * version, cuts the track section into pieces and fills one element per track. Text values pass
 * through DecodeiTunesString on the way in. Two shared signals can end a run early: the flag
 * Module1::CancelList, and a change in the generation number of the device's song tables, which is
 * noted at the start and compared again later.
 */
#include "itunes/ParseiTunesXMLThread.h"

#include "device/ReadPlaylistsThread.h"

#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/plugins/HTMLEntities.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

#include <string_view>

namespace SongModule {

platform::Array<std::string> aSongNamesiTunes;
platform::Array<std::string> aSongArtistiTunes;
platform::Array<std::string> aSongAlbumiTunes;
platform::Array<int32_t> aSongTrackNumiTunes;
// Total Time as the library file gives it, in milliseconds; no conversion is made here.
platform::Array<int32_t> aSongTimesiTunes;
platform::Array<int32_t> aSongBitRateiTunes;
platform::Array<std::string> aSongKindiTunes;

namespace {

// Each letter's UTF-8 bytes read as Mac Roman characters, and the letter: what a file decoded
// in the wrong encoding holds, and what it stood for. Applied in this order, with letter case.
const char* const kRepairs[][2] = {
    {"\xE2\x88\x9A\xC2\xB0", "á"}, {"\xE2\x88\x9A\xC3\x85", "Á"}, {"\xE2\x88\x9A\xC2\xA9", "é"},
    {"\xE2\x88\x9A\xC3\xA2", "É"}, {"\xE2\x88\x9A\xE2\x89\xA0", "í"}, {"\xE2\x88\x9A\xC3\xA7", "Í"},
    {"\xE2\x88\x9A\xE2\x89\xA5", "ó"}, {"\xE2\x88\x9A\xC3\xAC", "Ó"}, {"\xE2\x88\x9A\xE2\x88\xAB", "ú"},
    {"\xE2\x88\x9A\xC3\xB6", "Ú"}, {"\xE2\x88\x9A\xE2\x80\xA0", "à"}, {"\xE2\x88\x9A\xC3\x84", "À"},
    {"\xE2\x88\x9A\xC2\xAE", "è"}, {"\xE2\x88\x9A\xC3\xA0", "È"}, {"\xE2\x88\x9A\xC2\xA8", "ì"},
    {"\xE2\x88\x9A\xC3\xA5", "Ì"}, {"\xE2\x88\x9A\xE2\x89\xA4", "ò"}, {"\xE2\x88\x9A\xC3\xAD", "Ò"},
    {"\xE2\x88\x9A\xCF\x80", "ù"}, {"\xE2\x88\x9A\xC3\xB4", "Ù"}, {"\xE2\x88\x9A\xC2\xA7", "ä"},
    {"\xE2\x88\x9A\xC3\x91", "Ä"}, {"\xE2\x88\x9A\xC2\xB4", "ë"}, {"\xE2\x88\x9A\xC3\xA3", "Ë"},
    {"\xE2\x88\x9A\xC3\x98", "ï"}, {"\xE2\x88\x9A\xC3\xA8", "Ï"}, {"\xE2\x88\x9A\xE2\x88\x82", "ö"},
    {"\xE2\x88\x9A\xC3\xB1", "Ö"}, {"\xE2\x88\x9A\xC2\xBA", "ü"}, {"\xE2\x88\x9A\xC3\xBA", "Ü"},
    {"\xE2\x88\x9A\xC2\xA2", "â"}, {"\xE2\x88\x9A\xC3\x87", "Â"}, {"\xE2\x88\x9A\xE2\x84\xA2", "ê"},
    {"\xE2\x88\x9A\xC3\xA4", "Ê"}, {"\xE2\x88\x9A\xC3\x86", "î"}, {"\xE2\x88\x9A\xC3\xA9", "Î"},
    {"\xE2\x88\x9A\xC2\xA5", "ô"}, {"\xE2\x88\x9A\xC3\xAE", "Ô"}, {"\xE2\x88\x9A\xC2\xAA", "û"},
    {"\xE2\x88\x9A\xC3\xB5", "Û"}, {"\xE2\x88\x9A\xC3\x9F", "ç"}, {"\xE2\x88\x9A\xC3\xA1", "Ç"},
    {"\xE2\x89\x88\xC3\xAC", "œ"}, {"\xE2\x89\x88\xC3\xAD", "Œ"}, {"\xC2\xAC\xC3\xB8", "¿"},
    {"\xC2\xAC\xC2\xB0", "¡"}, {"\xE2\x88\x9A\xC2\xB1", "ñ"}, {"\xE2\x88\x9A\xC3\xAB", "Ñ"},
};

} // namespace

// Repairs come first, then entities, then trimming. The byte sequence for "√©" becomes "é", and an
// ampersand written as a numeric entity becomes a plain "&". Trimming last also removes white
// space that only appeared through decoding.
std::string DecodeiTunesString(const std::string& text)
{
    std::string s = text;
    // Every repair sequence begins with "√", "≈" or "¬"; most texts hold none.
    if (s.find("\xE2\x88\x9A") != std::string::npos || s.find("\xE2\x89\x88") != std::string::npos ||
        s.find("\xC2\xAC") != std::string::npos) {
        // Each table row costs a full pass over the text, which is why the three searches above
        // come first.
        for (const auto& pair : kRepairs)
            s = platform::ReplaceAllB(s, pair[0], pair[1]);
    }
    return platform::Trim(platform::DecodingFromHTMLMBS(s));
}

} // namespace SongModule

namespace {

const char* const kNilObject = "NilObjectException in ParseiTunesXML";
const char* const kOutOfBounds = "OutOfBoundsException in ParseiTunesXML";

// The text between `open` and `close` after the first `key` at or after `from` in `piece`;
// empty when any of the three is missing.
std::string_view valueAfter(std::string_view piece, size_t from, std::string_view key, std::string_view open,
                            std::string_view close)
{
    const size_t k = piece.find(key, from);
    if (k == std::string_view::npos)
        return {};
    const size_t t = piece.find(open, k);
    if (t == std::string_view::npos)
        return {};
    // With a key element of 15 characters, directly followed by the 8-character opening string tag
    // and the text Help, t is 15, start is 23 and c is 27, so four characters are returned.
    const size_t start = t + open.size();
    const size_t c = piece.find(close, start);
    if (c == std::string_view::npos)
        return {};
    // This is a view into the caller's text, not a copy, and is valid only as long as that text
    // lives.
    return piece.substr(start, c - start);
}

// Only the whole part is kept, so the version text "7.6.1" gives 7. An element missing from the
// file arrives here as empty text, because that is how valueAfter reports it.
int32_t numberOf(std::string_view text)
{
    return static_cast<int32_t>(platform::Val(std::string(text)));
}

// Redim takes the last index, not a count, so -1 leaves no elements. readLibrary relies on this:
// when it finds no track section it never resizes the arrays, and their count of zero leads to the
// "no songs" message.
void emptyLibraryArrays()
{
    SongModule::aSongTimesiTunes.Redim(-1);
    SongModule::aSongNamesiTunes.Redim(-1);
    SongModule::aSongArtistiTunes.Redim(-1);
    SongModule::aSongAlbumiTunes.Redim(-1);
    SongModule::aSongTrackNumiTunes.Redim(-1);
    SongModule::aSongBitRateiTunes.Redim(-1);
    SongModule::aSongKindiTunes.Redim(-1);
}

} // namespace

void ParseiTunesXMLThread::Event_Run()
{
    // This has to come before the job scope below, whose own mark would make the program look
    // busy. Returning here also leaves the progress window and the cancel flag to the job that is
    // using them.
    if (itunes::libraryJobBusy()) {
        platform::MsgBox(itunes::kLibraryBusy);
        return;
    }
    // The scope needs a name: an unnamed temporary would drop its mark at the end of this
    // statement. As a local of the whole function it lasts until after the progress window is
    // closed and the flag cleared.
    itunes::LibraryJobScope job(itunes::LibraryJob::Compare);
    // A cancel pressed during a job that never looked at the flag must not stop this one.
    Module1::CancelList = false;
    // The device's song tables this run compares with; a device that leaves takes them along.
    const uint64_t tables = ReadPlaylistsThread::currentGeneration();
    try {
        ProgressWindow::instance().CopyStatic.Text = "Finding iTunes Music Library.XML ...";
        // Zero until readLibrary knows the number of pieces.
        ProgressWindow::instance().ProgressBar1.Maximum = 0;
        ProgressWindow::instance().ShowWithin(MainWindow::instance());

        // Arrays left by an earlier run are never compared with: a file whose tracks cannot be
        // read counts as a library without songs.
        emptyLibraryArrays();
        platform::FolderItemRef file = SongModule::iTunesXMLLocation;
        std::string text;
        if (!file.isNil() && file->Exists()) {
            ProgressWindow::instance().CopyStatic.Text = "Determining iTunes version...";
            // The library this program drives writes its file on its own schedule; what it holds
            // must be on disk before the file is read.
            musiclibrary::MusicLibrary::shared().flush();
            platform::Ref<platform::BinaryStream> stream = file->OpenAsBinaryFile(false);
            if (stream.isNil())
                throw platform::NilObjectException("library file cannot be opened");
            // The whole file stays in memory while readLibrary works, since the views it cuts
            // point into this text; the arrays receive their own strings.
            text = stream->Read(stream->Length());
            stream->Close();
        }
        // The order matters. On a cancel readLibrary only leaves its loop and can still return
        // true with the arrays partly filled, so the flag is tested after it, as is the
        // generation. A file that is missing ends the run without a message.
        if (!file.isNil() && file->Exists() && readLibrary(text, tables) && !Module1::CancelList &&
            ReadPlaylistsThread::currentGeneration() == tables)
            compareWithDevice(tables);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox(kNilObject);
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox(kOutOfBounds);
    }
    // However the run ended, the sheet goes and the flag is clear, so nothing is left stuck.
    if (ProgressWindow::exists())
        ProgressWindow::instance().Close();
    Module1::CancelList = false;
}

// Relies on the arrays being empty on entry. Where it refuses the file it has already told the
// user why; when the device's tables change it returns false without a message, leaving partly
// filled arrays for the next run to empty.
bool ParseiTunesXMLThread::readLibrary(const std::string& text, uint64_t tables)
{
    const std::string_view all(text);
    // Stays 0 when the version key or its value is missing, so such a file is refused like one
    // from version 6.
    int version = 0;
    if (size_t key = all.find("<key>Application Version</key>"); key != std::string_view::npos)
        version = numberOf(valueAfter(all, key, "<key>Application Version</key>", "<string>", "</string>"));
    if (version < 7) {
        ProgressWindow::instance().Close();
        platform::MsgBox("This function requires iTunes v7 or higher.");
        return false;
    }

    platform::SplitMBS split;
    bool haveTracks = false;
    const size_t playlists = all.find("<key>Playlists</key>");
    if (playlists != std::string_view::npos) {
        // Playlists hold dictionaries of their own, which would otherwise be counted as tracks. A
        // file without the Playlists key is therefore treated as having no tracks.
        const std::string_view kept = all.substr(0, playlists);
        const size_t tracks = kept.find("<key>Tracks</key>");
        // 17 is the length of the Tracks key element just found, so the split starts right behind
        // it.
        if (tracks != std::string_view::npos)
            haveTracks = split.Split(kept.substr(tracks + 17), "</dict>");
    }

    if (haveTracks) {
        const int count = split.Count();
        // Three tracks make four closing tags, one each and one for the dictionary around them,
        // hence five pieces. Taking off the two tail pieces leaves 3 elements, with indexes 0 to
        // 2. An empty track dictionary gives two pieces and 0 elements.
        const int elements = count >= 2 ? count - 2 : 0;
        SongModule::aSongTimesiTunes.Redim(elements - 1);
        SongModule::aSongNamesiTunes.Redim(elements - 1);
        SongModule::aSongArtistiTunes.Redim(elements - 1);
        SongModule::aSongAlbumiTunes.Redim(elements - 1);
        SongModule::aSongTrackNumiTunes.Redim(elements - 1);
        SongModule::aSongBitRateiTunes.Redim(elements - 1);
        SongModule::aSongKindiTunes.Redim(elements - 1);
        ProgressWindow::instance().ProgressBar1.Maximum = count;
        ProgressWindow::instance().CopyStatic.Text = "Reading iTunes XML infomation...";
        for (int k = 1; k <= count; ++k) {
            if (Module1::CancelList)
                break;
            ProgressWindow::instance().ProgressBar1.Value = k;
            const std::string_view piece = split.Item(k);
            const size_t keyOpen = piece.find("<key>");
            const size_t keyClose = keyOpen == std::string_view::npos ? keyOpen : piece.find("</key>", keyOpen + 5);
            // The first key in a track's piece is the one that heads its dictionary. The tail
            // pieces normally hold no key and are skipped here, which keeps i within the arrays.
            if (keyClose != std::string_view::npos) {
                // Every lookup below starts from this same place, so the fields may stand in any
                // order within the track.
                const size_t b = keyClose;
                const int i = k - 1;
                SongModule::aSongNamesiTunes(i) =
                    SongModule::DecodeiTunesString(std::string(valueAfter(piece, b, "<key>Name</key>", "<string>", "</string>")));
                SongModule::aSongArtistiTunes(i) =
                    SongModule::DecodeiTunesString(std::string(valueAfter(piece, b, "<key>Artist</key>", "<string>", "</string>")));
                SongModule::aSongAlbumiTunes(i) =
                    SongModule::DecodeiTunesString(std::string(valueAfter(piece, b, "<key>Album</key>", "<string>", "</string>")));
                SongModule::aSongTrackNumiTunes(i) =
                    numberOf(valueAfter(piece, b, "<key>Track Number</key>", "<integer>", "</integer>"));
                SongModule::aSongTimesiTunes(i) = numberOf(valueAfter(piece, b, "<key>Total Time</key>", "<integer>", "</integer>"));
                SongModule::aSongBitRateiTunes(i) = numberOf(valueAfter(piece, b, "<key>Bit Rate</key>", "<integer>", "</integer>"));
                SongModule::aSongKindiTunes(i) =
                    SongModule::DecodeiTunesString(std::string(valueAfter(piece, b, "<key>Kind</key>", "<string>", "</string>")));
            }
            platform::Yield();
            // Tested straight after the yield, because other threads can run there and replace the
            // device's tables.
            if (ReadPlaylistsThread::currentGeneration() != tables)
                return false;
        }
    }

    if (SongModule::aSongNamesiTunes.Count() == 0) {
        platform::MsgBox("The iTunes Music Library.xml file does not contain any songs.");
        return false;
    }
    return true;
}
