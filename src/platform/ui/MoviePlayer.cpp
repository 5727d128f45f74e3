/*
 * Plays a movie's file behind a strip of buttons and a slider, using QMediaPlayer when there is an
 * audio output and a silent clock otherwise. Assigning Movie loads the file and may start it. The
 * buttons, the Play member, Rate and Stop lead to play or pause, and these end in setPlaying,
 * which alone changes the playing flag and raises the Play event. Positions are in milliseconds,
 * and positionMs and seek hide which clock is running.
 */
#include "platform/ui/MoviePlayer.h"

#include "platform/files/FolderItem.h"
#include "platform/ui/ControlSupport.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#if MELODRIFT_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#endif

#include <algorithm>
#include <cstdlib>

namespace platform {

// Gives nil for an empty path, a folder or an unreadable file. The contents are not examined, so a
// file that cannot be decoded still yields a Movie and is noticed only by the player.
Ref<Movie> Movie::open(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.isFile() || !info.isReadable())
        return nullptr;
    return makeRef<Movie>(path);
}

Ref<Movie> FolderItem::OpenAsMovie() const
{
    return Movie::open(POSIXPath());
}

namespace {

// Reports the mouse entering through a plain std::function, after the base class has handled the
// event.
class Strip : public QWidget {
public:
    std::function<void()> entered;

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QWidget::enterEvent(event);
        if (entered)
            entered();
    }
};

} // namespace

struct MoviePlayer::Impl {
    // Receiver of the widgets' and the media's signals: it goes with the player, before the
    // base class deletes the widgets (a media player still signals while it is torn down).
    QObject context;
    // Points back to the player, which owns this object; the constructor sets it before anything
    // here reads a property.
    MoviePlayer* owner = nullptr;
    Strip* strip = nullptr;
    QToolButton* playButton = nullptr;
    QToolButton* stepBack = nullptr;
    QToolButton* stepForward = nullptr;
    QSlider* slider = nullptr;
    QToolButton* speaker = nullptr;
    // Null while nothing is loaded; play and step then do nothing.
    MovieRef movie;
    // The player's own idea of whether it plays: it is what Rate reports, so the answer is the
    // same with or without a sound device.
    bool playing = false;
    // The speed used while playing. It survives a pause, during which Rate reads 0.
    double rate = 1.0;

    // Without a sound device the media backend cannot play (Qt's FFmpeg backend even crashes
    // when asked to), so the player keeps its own clock: it "plays" silently for the length of
    // the movie.
    bool silent = true;
    // Position at the last start of silentClock, not the current one while playing; positionMs
    // adds the time since then.
    qint64 silentPositionMs = 0;
    QElapsedTimer silentClock;
    QTimer* ticker = nullptr;
#if MELODRIFT_HAVE_MULTIMEDIA
    QMediaPlayer* media = nullptr;
    QAudioOutput* audio = nullptr;
#endif

    void ensureMedia()
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        // The media player is created once, on first need, and the choice between sound and
        // silence is made with it. Qt picks its backend when multimedia is first used, so the
        // environment variable has to be set before the constructor call.
        if (media)
            return;
        // GStreamer, Qt's other backend here, needs extra plug-in packages for plain WAV and
        // MP3; FFmpeg's decodes them itself. An explicit choice in the environment still wins.
        if (!std::getenv("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // Needed in silent mode too, because the movie's length comes from it.
        media = new QMediaPlayer(strip);
        silent = QMediaDevices::audioOutputs().isEmpty();
        if (!silent) {
            audio = new QAudioOutput(strip);
            // The speaker button may have been switched before the output existed, so its state is
            // applied now.
            audio->setMuted(speaker->isChecked());
            media->setAudioOutput(audio);
        }
        QObject::connect(media, &QMediaPlayer::mediaStatusChanged, &context, [this](QMediaPlayer::MediaStatus status) {
            // In silent mode tick decides when the movie ends. When looping, playback restarts
            // without touching the playing flag, so the Play event is not raised again.
            if (silent || status != QMediaPlayer::EndOfMedia)
                return;
            if (owner->Looping.stored() && playing) {
                media->setPosition(0);
                media->play();
                return;
            }
            setPlaying(false);
        });
        QObject::connect(media, &QMediaPlayer::durationChanged, &context, [this](qint64 ms) {
            slider->setRange(0, int(ms));
        });
        QObject::connect(media, &QMediaPlayer::positionChanged, &context, [this](qint64 ms) {
            // While the user drags the slider, its thumb is left alone; otherwise playback would
            // pull it away.
            if (!silent && !slider->isSliderDown())
                slider->setValue(int(ms));
        });
        QObject::connect(media, &QMediaPlayer::errorOccurred, &context, [this](QMediaPlayer::Error, const QString&) {
            // A file that cannot be decoded plays nothing.
            if (media->mediaStatus() == QMediaPlayer::InvalidMedia)
                pause();
        });
#endif
    }

    bool invalid() const
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        return media && media->mediaStatus() == QMediaPlayer::InvalidMedia;
#else
        return false;
#endif
    }

    // Zero also means that the length is not known, so callers treat it as no end.
    qint64 durationMs() const
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        if (media)
            return media->duration();
#endif
        return 0;
    }

    qint64 positionMs() const
    {
        // With 2000 ms stored, 500 ms on the clock and a rate of 2, the position is 3000 ms.
        if (silent)
            return silentPositionMs + (playing ? qint64(silentClock.elapsed() * rate) : 0);
#if MELODRIFT_HAVE_MULTIMEDIA
        if (media)
            return media->position();
#endif
        return 0;
    }

    void seek(qint64 ms)
    {
        ms = std::max<qint64>(0, ms);
        if (silent) {
            silentPositionMs = ms;
            // The clock must start over with the new position. Without this, a seek to 0 after
            // four seconds at normal speed would still read 4000 ms.
            if (playing)
                silentClock.restart();
            return;
        }
#if MELODRIFT_HAVE_MULTIMEDIA
        if (media)
            media->setPosition(ms);
#endif
    }

    // The silent clock's tick: moves the slider and ends (or loops) at the movie's end.
    void tick()
    {
        const qint64 length = durationMs();
        const qint64 at = positionMs();
        if (!slider->isSliderDown())
            slider->setValue(int(at));
        // While the length is unknown the movie keeps running until it is paused.
        if (length <= 0 || at < length)
            return;
        // seek(0) restarts the clock and playing stays true, so a loop raises no further Play
        // event.
        if (owner->Looping.stored()) {
            seek(0);
            return;
        }
        silentPositionMs = length;
        setPlaying(false);
    }

    void setPlaying(bool on)
    {
        // Repeated calls change nothing, so Play is raised once for each start.
        if (playing == on)
            return;
        if (silent) {
            if (on) {
                silentClock.restart();
                ticker->start();
            } else {
                // Has to be read before playing turns false below, because positionMs counts the
                // clock's time only while playing.
                silentPositionMs = positionMs();
                ticker->stop();
            }
        }
        playing = on;
        playButton->setIcon(strip->style()->standardIcon(on ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        // Raised last, so the handler already sees the new state and a nonzero Rate.
        if (on)
            ui::raise(owner->Play.m_handler, owner->Name(), "Play");
    }

    void load(const MovieRef& next)
    {
        // The old movie is stopped before anything is replaced, so its running time cannot leak
        // into the new position.
        pause();
        movie = next;
        silentPositionMs = 0;
        slider->setValue(0);
        // The range stays empty until durationChanged reports the new movie's length.
        slider->setRange(0, 0);
#if MELODRIFT_HAVE_MULTIMEDIA
        if (movie) {
            ensureMedia();
            media->setSource(QUrl::fromLocalFile(QString::fromStdString(movie->path())));
        } else if (media) {
            media->setSource(QUrl());
        }
#endif
        updateControls();
        // Comes after the source and controls are set, since play works on the movie just loaded.
        if (movie && owner->AutoPlay.stored())
            play();
    }

    void play()
    {
        if (!movie || playing)
            return;
        ensureMedia();
        // Media already known to be undecodable is not started, so no Play event is raised for it.
        if (invalid())
            return;
        // Playing again from the end starts over; anywhere else it resumes where it stopped.
        const qint64 length = durationMs();
        if (length > 0 && positionMs() >= length)
            seek(0);
#if MELODRIFT_HAVE_MULTIMEDIA
        if (!silent) {
            media->setPlaybackRate(rate);
            media->play();
        }
#endif
        setPlaying(true);
    }

    void pause()
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        // Only a sounding media player needs pausing; setPlaying below also stops the silent
        // clock.
        if (!silent && media && media->playbackState() == QMediaPlayer::PlayingState)
            media->pause();
#endif
        setPlaying(false);
    }

    void step(int direction)
    {
        // Moves by one second. Stepping back from 400 ms asks for -600, which seek raises to 0.
        if (movie)
            seek(positionMs() + direction * 1000);
    }

    void updateControls()
    {
        // A Controller value of 2 shows the slider and, if enabled, the step and speaker buttons;
        // 0 hides the play button as well; other values leave just that button.
        const bool strip2 = owner->Controller.stored() == 2;
        playButton->setVisible(owner->Controller.stored() != 0);
        slider->setVisible(strip2);
        stepBack->setVisible(strip2 && owner->HasStep.stored());
        stepForward->setVisible(strip2 && owner->HasStep.stored());
        speaker->setVisible(strip2 && owner->Speaker.stored());
        playButton->setEnabled(static_cast<bool>(movie));
        slider->setEnabled(static_cast<bool>(movie));
        stepBack->setEnabled(static_cast<bool>(movie));
        stepForward->setEnabled(static_cast<bool>(movie));
    }
};

// Play is a callable member that also holds the event's handler: calling it starts playback, and
// setPlaying raises the handler.
void MoviePlayer::PlayMember::operator()()
{
    m_owner->m_impl->play();
}

MoviePlayer::MoviePlayer()
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.owner = this;
    d.strip = new Strip;
    d.strip->entered = [this] { ui::raise(MouseEnter, Name(), "MouseEnter"); };
    auto* row = new QHBoxLayout(d.strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto button = [&](QStyle::StandardPixmap icon) {
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        // Clicking the strip leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(d.strip->style()->standardIcon(icon));
        b->setIconSize(QSize(12, 12));
        return b;
    };
    d.playButton = button(QStyle::SP_MediaPlay);
    d.stepBack = button(QStyle::SP_MediaSeekBackward);
    d.stepForward = button(QStyle::SP_MediaSeekForward);
    d.speaker = button(QStyle::SP_MediaVolume);
    // Checked means muted.
    d.speaker->setCheckable(true);
    d.slider = new QSlider(Qt::Horizontal);
    d.slider->setFocusPolicy(Qt::NoFocus);
    row->addWidget(d.playButton);
    row->addWidget(d.slider, 1);
    row->addWidget(d.stepBack);
    row->addWidget(d.stepForward);
    row->addWidget(d.speaker);
    setWidget(d.strip);
    d.ticker = new QTimer(d.strip);
    // The silent position is examined ten times a second, so the end or a loop is noticed up to
    // about 100 ms late.
    d.ticker->setInterval(100);
    QObject::connect(d.ticker, &QTimer::timeout, &d.context, [this] { m_impl->tick(); });

    QObject::connect(d.playButton, &QToolButton::clicked, &d.context, [this] {
        // Goes by the player's own flag, so the button works the same in silent mode.
        if (m_impl->playing)
            m_impl->pause();
        else
            m_impl->play();
    });
    QObject::connect(d.stepBack, &QToolButton::clicked, &d.context, [this] { m_impl->step(-1); });
    QObject::connect(d.stepForward, &QToolButton::clicked, &d.context, [this] { m_impl->step(1); });
    QObject::connect(d.speaker, &QToolButton::toggled, &d.context, [this](bool muted) {
        m_impl->speaker->setIcon(m_impl->strip->style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted
                                                                            : QStyle::SP_MediaVolume));
#if MELODRIFT_HAVE_MULTIMEDIA
        if (m_impl->audio)
            m_impl->audio->setMuted(muted);
#endif
    });
    // Seeking waits for the release, so dragging does not jump through the movie.
    QObject::connect(d.slider, &QSlider::sliderReleased, &d.context, [this] { m_impl->seek(m_impl->slider->value()); });

    Movie.bind([this] { return m_impl->movie; }, [this](const MovieRef& movie) { m_impl->load(movie); });
    Rate.bind([this] { return m_impl->playing ? m_impl->rate : 0.0; },
              [this](const double& rate) {
                  // Zero pauses but keeps the earlier speed: after Rate = 2 and then 0, Play
                  // resumes at 2.
                  if (rate == 0) {
                      m_impl->pause();
                      return;
                  }
                  Impl& d = *m_impl;
                  if (d.playing) {
                      // Fold the time played so far in at the old speed before changing it.
                      d.silentPositionMs = d.positionMs();
                      // After four seconds at normal speed, 4000 ms are now stored; a clock left
                      // running would count those seconds again at the new rate.
                      d.silentClock.restart();
#if MELODRIFT_HAVE_MULTIMEDIA
                      if (!d.silent && d.media)
                          d.media->setPlaybackRate(rate);
#endif
                  }
                  d.rate = rate;
                  // Starts a paused movie and returns at once if it is already playing. With no
                  // movie loaded, the rate is kept for later.
                  d.play();
              });
    auto controls = [this](const auto&) { m_impl->updateControls(); };
    Controller.bind(nullptr, controls);
    HasStep.bind(nullptr, controls);
    Speaker.bind(nullptr, controls);
    // Gives the strip its first state: controls are shown by the current properties and disabled
    // because no movie is loaded.
    d.updateControls();
}

MoviePlayer::~MoviePlayer() = default;

// Keeps the position, so a later Play continues from there.
void MoviePlayer::Stop()
{
    m_impl->pause();
}

double MoviePlayer::positionSeconds() const
{
    return m_impl->positionMs() / 1000.0;
}

double MoviePlayer::durationSeconds() const
{
    return m_impl->durationMs() / 1000.0;
}

} // namespace platform
