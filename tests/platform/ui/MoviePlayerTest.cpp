// The song preview player: loading, play and stop as Rate reports them, the end of a song, and
// the Play and MouseEnter events. The test machine has no sound device, which is the case the
// player must report the same as any other.

#include "platform/files/FolderItem.h"
#include "platform/ui/MoviePlayer.h"
#include "platform/ui/Window.h"

#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDataStream>
#include <QEnterEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace {

using namespace platform;

// A mono 16-bit WAV file of silence, `ms` long.
std::string writeWav(const QString& path, int ms)
{
    const int rate = 8000;
    const QByteArray samples(rate * ms / 1000 * 2, '\0');
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    f.write("RIFF");
    s << quint32(36 + samples.size());
    f.write("WAVEfmt ");
    s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    f.write("data");
    s << quint32(samples.size());
    f.write(samples);
    return path.toStdString();
}

class MoviePlayerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MoviePlayer player;
    int plays = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        player.Play = [this] { ++plays; };
    }
};

TEST_F(MoviePlayerTest, PlayAndStopShowInRate)
{
    auto song = FolderItem::fromPath(writeWav(dir.filePath("song.wav"), 3000));
    MovieRef movie = song->OpenAsMovie();
    ASSERT_TRUE(movie);
    player.Movie = movie;
    EXPECT_EQ(player.Movie.get(), movie);
    EXPECT_EQ(player.Rate, 0.0) << "loading does not play";

    player.Play();
    EXPECT_EQ(player.Rate, 1.0);
    EXPECT_EQ(plays, 1);
    player.Play(); // already playing: no second Play event
    EXPECT_EQ(plays, 1);

    player.Stop();
    EXPECT_EQ(player.Rate, 0.0);
    player.Play();
    EXPECT_EQ(player.Rate, 1.0) << "plays on after a stop";
    EXPECT_EQ(plays, 2);

    player.Movie = nullptr;
    EXPECT_EQ(player.Rate, 0.0) << "emptying the player stops it";
}

TEST_F(MoviePlayerTest, ASongThatEndsLeavesThePlayerIdle)
{
    player.Movie = Movie::open(writeWav(dir.filePath("short.wav"), 300));
    player.Play();
    EXPECT_EQ(player.Rate, 1.0);
    EXPECT_TRUE(platform::testing::processUntil([&] { return player.Rate == 0.0; }, 5000)) << "still playing after the song's end";
    player.Play();
    EXPECT_EQ(player.Rate, 1.0) << "played again from the start";
}

TEST_F(MoviePlayerTest, NothingPlaysWithoutAMovie)
{
    player.Play();
    EXPECT_EQ(player.Rate, 0.0);
    EXPECT_EQ(plays, 0);
    EXPECT_FALSE(Movie::open(dir.filePath("missing.mp3").toStdString()));
    EXPECT_FALSE(Movie::open(dir.path().toStdString())) << "a folder is no movie";
    EXPECT_FALSE(FolderItem::fromPath(dir.filePath("gone.m4a").toStdString())->OpenAsMovie());
}

TEST_F(MoviePlayerTest, MouseEnterIsReported)
{
    int enters = 0;
    player.MouseEnter = [&] { ++enters; };
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(player.widget(), &enter);
    EXPECT_EQ(enters, 1);
}

} // namespace
