#include "platform/ui/MoviePlayer.h"

#include "platform/files/FolderItem.h"
#include "platform/ui/ControlSupport.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#if MELODRIFT_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#endif

#include <cstdlib>

namespace platform {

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
    MoviePlayer* owner = nullptr;
    Strip* strip = nullptr;
    QToolButton* playButton = nullptr;
    QToolButton* stepBack = nullptr;
    QToolButton* stepForward = nullptr;
    QSlider* slider = nullptr;
    QToolButton* speaker = nullptr;
    MovieRef movie;
    // The player's own idea of whether it plays: it is what Rate reports, so the answer is the
    // same with or without a sound device.
    bool playing = false;
    double rate = 1.0;
#if MELODRIFT_HAVE_MULTIMEDIA
    QMediaPlayer* media = nullptr;
    QAudioOutput* audio = nullptr;
#endif

    void ensureMedia()
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        if (media)
            return;
        // GStreamer, Qt's other backend here, needs extra plug-in packages for plain WAV and
        // MP3; FFmpeg's decodes them itself. An explicit choice in the environment still wins.
        if (!std::getenv("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        media = new QMediaPlayer(strip);
        audio = new QAudioOutput(strip);
        media->setAudioOutput(audio);
        QObject::connect(media, &QMediaPlayer::mediaStatusChanged, strip, [this](QMediaPlayer::MediaStatus status) {
            if (status != QMediaPlayer::EndOfMedia)
                return;
            if (owner->Looping.stored() && playing) {
                media->setPosition(0);
                media->play();
                return;
            }
            setPlaying(false);
        });
        QObject::connect(media, &QMediaPlayer::durationChanged, strip, [this](qint64 ms) {
            slider->setRange(0, int(ms));
        });
        QObject::connect(media, &QMediaPlayer::positionChanged, strip, [this](qint64 ms) {
            if (!slider->isSliderDown())
                slider->setValue(int(ms));
        });
        QObject::connect(media, &QMediaPlayer::errorOccurred, strip, [this](QMediaPlayer::Error, const QString&) {
            // A file that cannot be decoded plays nothing.
            if (media->mediaStatus() == QMediaPlayer::InvalidMedia)
                setPlaying(false);
        });
#endif
    }

    void setPlaying(bool on)
    {
        if (playing == on)
            return;
        playing = on;
        playButton->setIcon(strip->style()->standardIcon(on ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        if (on)
            ui::raise(owner->Play.m_handler, owner->Name(), "Play");
    }

    void load(const MovieRef& next)
    {
        pause();
        movie = next;
        slider->setValue(0);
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
        if (movie && owner->AutoPlay.stored())
            play();
    }

    void play()
    {
        if (!movie)
            return;
#if MELODRIFT_HAVE_MULTIMEDIA
        ensureMedia();
        if (media->mediaStatus() == QMediaPlayer::InvalidMedia)
            return;
        if (media->mediaStatus() == QMediaPlayer::EndOfMedia)
            media->setPosition(0);
        media->setPlaybackRate(rate);
        media->play();
#endif
        setPlaying(true);
    }

    void pause()
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        if (media && media->playbackState() == QMediaPlayer::PlayingState)
            media->pause();
#endif
        setPlaying(false);
    }

    void step(int direction)
    {
#if MELODRIFT_HAVE_MULTIMEDIA
        if (media && movie)
            media->setPosition(std::max<qint64>(0, media->position() + direction * 1000));
#else
        (void)direction;
#endif
    }

    void updateControls()
    {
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
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(d.strip->style()->standardIcon(icon));
        b->setIconSize(QSize(12, 12));
        return b;
    };
    d.playButton = button(QStyle::SP_MediaPlay);
    d.stepBack = button(QStyle::SP_MediaSeekBackward);
    d.stepForward = button(QStyle::SP_MediaSeekForward);
    d.speaker = button(QStyle::SP_MediaVolume);
    d.speaker->setCheckable(true);
    d.slider = new QSlider(Qt::Horizontal);
    d.slider->setFocusPolicy(Qt::NoFocus);
    row->addWidget(d.playButton);
    row->addWidget(d.slider, 1);
    row->addWidget(d.stepBack);
    row->addWidget(d.stepForward);
    row->addWidget(d.speaker);
    setWidget(d.strip);

    QObject::connect(d.playButton, &QToolButton::clicked, d.strip, [this] {
        if (m_impl->playing)
            m_impl->pause();
        else
            m_impl->play();
    });
    QObject::connect(d.stepBack, &QToolButton::clicked, d.strip, [this] { m_impl->step(-1); });
    QObject::connect(d.stepForward, &QToolButton::clicked, d.strip, [this] { m_impl->step(1); });
    QObject::connect(d.speaker, &QToolButton::toggled, d.strip, [this](bool muted) {
        m_impl->speaker->setIcon(m_impl->strip->style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted
                                                                            : QStyle::SP_MediaVolume));
#if MELODRIFT_HAVE_MULTIMEDIA
        if (m_impl->audio)
            m_impl->audio->setMuted(muted);
#endif
    });
    QObject::connect(d.slider, &QSlider::sliderReleased, d.strip, [this] {
#if MELODRIFT_HAVE_MULTIMEDIA
        if (m_impl->media)
            m_impl->media->setPosition(m_impl->slider->value());
#endif
    });

    Movie.bind([this] { return m_impl->movie; }, [this](const MovieRef& movie) { m_impl->load(movie); });
    Rate.bind([this] { return m_impl->playing ? m_impl->rate : 0.0; },
              [this](const double& rate) {
                  if (rate == 0) {
                      m_impl->pause();
                      return;
                  }
                  m_impl->rate = rate;
                  m_impl->play();
              });
    auto controls = [this](const auto&) { m_impl->updateControls(); };
    Controller.bind(nullptr, controls);
    HasStep.bind(nullptr, controls);
    Speaker.bind(nullptr, controls);
    d.updateControls();
}

MoviePlayer::~MoviePlayer() = default;

void MoviePlayer::Stop()
{
    m_impl->pause();
}

double MoviePlayer::positionSeconds() const
{
#if MELODRIFT_HAVE_MULTIMEDIA
    if (m_impl->media)
        return m_impl->media->position() / 1000.0;
#endif
    return 0;
}

double MoviePlayer::durationSeconds() const
{
#if MELODRIFT_HAVE_MULTIMEDIA
    if (m_impl->media)
        return m_impl->media->duration() / 1000.0;
#endif
    return 0;
}

} // namespace platform
