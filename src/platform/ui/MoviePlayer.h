#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Movie.h"

#include <functional>
#include <memory>

namespace platform {

// The movie player control, used for sound: a strip with a play/pause button, a position
// slider, optional step buttons and a speaker (mute) button.
//
// Movie: the loaded movie; assigning nil empties the player. Play() starts or resumes playing,
// Stop() pauses where it is (Play then plays on). Rate is 1 while playing and 0 otherwise (a
// paused or finished player counts as idle); assigning 0 stops, another value plays at that
// speed.
//
// Without a sound device, or without media support in the build, the player behaves the same
// and reports the same state, silently: Rate reads 1 after Play until Stop or the end.
//
// Events: MouseEnter when the pointer enters the player; Play when it starts playing, from code
// or from its own button.
//
// The framework names both the method that starts playing and the event "Play", so Play is one
// member that does both: `MoviePlayer1.Play()` plays, `MoviePlayer1.Play = handler` binds the
// event.
class MoviePlayer : public Control {
public:
    class PlayMember {
    public:
        void operator()();
        PlayMember& operator=(std::function<void()> handler)
        {
            m_handler = std::move(handler);
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(m_handler); }

    private:
        friend class MoviePlayer;
        explicit PlayMember(MoviePlayer* owner) : m_owner(owner) {}
        MoviePlayer* m_owner;
        std::function<void()> m_handler;
    };

public:
    MoviePlayer();
    ~MoviePlayer() override;

    Property<MovieRef> Movie;
    Property<double> Rate;

    // Design settings.
    Property<int> PlayerType{1};
    Property<int> Controller{2};   // 0 none, 1 badge, 2 the full controller strip
    Property<bool> HasStep{true};  // step buttons in the strip
    Property<bool> Speaker{true};  // speaker (mute) button in the strip
    Property<bool> Border{true};
    Property<bool> AutoResize{false};
    Property<bool> AutoPlay{false}; // start playing as soon as a movie is put in
    Property<bool> Looping{false};
    Property<bool> Palindrome{false};

    PlayMember Play{this};
    void Stop();

    std::function<void()> MouseEnter;

    // Platform internals: the current position and length in seconds (0 when unknown).
    double positionSeconds() const;
    double durationSeconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
