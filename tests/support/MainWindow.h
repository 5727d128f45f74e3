#pragma once

// The program's main window in tests, opened as the program opens it but quiet: the list
// controller's and the device poll's timers off, so that no tick changes what a test has set up
// (a test that wants a tick calls the handler or starts the timer).

#include "help/TroubleshootingWindow.h"
#include "platform/runtime/Timer.h"
#include "shell/MainWindow.h"

namespace testsupport {

// Closes the troubleshooting window that a first start shows modally, as soon as it is showing,
// for as long as it lives; it counts how often that happened and notes whether the device poll
// was running and the main window on screen then.
class TroubleshootingCloser {
public:
    TroubleshootingCloser()
    {
        m_timer.setName("TroubleshootingCloser");
        m_timer.Period = 5;
        m_timer.Action = [this] {
            if (!TroubleshootingWindow::exists() || !TroubleshootingWindow::instance().Visible)
                return;
            ++m_shown;
            if (MainWindow::exists()) {
                m_pollMode = MainWindow::instance().FindiPodTimer.Mode;
                m_mainWindowVisible = MainWindow::instance().Visible;
            }
            TroubleshootingWindow::instance().Close();
        };
        m_timer.Mode = 2;
    }
    TroubleshootingCloser(const TroubleshootingCloser&) = delete;
    TroubleshootingCloser& operator=(const TroubleshootingCloser&) = delete;

    int shown() const { return m_shown; }
    int pollMode() const { return m_pollMode; }
    bool mainWindowVisible() const { return m_mainWindowVisible; }
    void reset()
    {
        m_shown = 0;
        m_pollMode = -1;
        m_mainWindowVisible = false;
    }

private:
    platform::Timer m_timer;
    int m_shown = 0;
    int m_pollMode = -1;
    bool m_mainWindowVisible = false;
};

// The main window, built at the first call in a test process, with its timers off.
inline MainWindow& quietMainWindow()
{
    if (!MainWindow::exists()) {
        TroubleshootingCloser closer;
        MainWindow::instance();
    }
    MainWindow& window = MainWindow::instance();
    window.ListTimer.Mode = 0;
    window.FindiPodTimer.Mode = 0;
    return window;
}

} // namespace testsupport
