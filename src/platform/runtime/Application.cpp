#include "platform/runtime/Application.h"

#include "platform/runtime/Report.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/StartupReport.h"

#include <QApplication>
#include <QThread>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#ifndef MELODRIFT_SHORT_VERSION
#define MELODRIFT_SHORT_VERSION "0.0"
#endif
#ifndef MELODRIFT_LONG_VERSION
#define MELODRIFT_LONG_VERSION "Melodrift 0.0"
#endif

namespace platform {

namespace {
Application* s_instance = nullptr;
// Test seam: version texts in place of the build's.
std::optional<std::string> s_shortVersion;
std::optional<std::string> s_longVersion;
}

struct Application::Impl {
    std::unique_ptr<QApplication> app;
    int exitCode = 0;
    bool quitting = false;
};

Application::Application(int& argc, char** argv)
    : m_impl(std::make_unique<Impl>())
{
    if (s_instance || QCoreApplication::instance())
        throw std::logic_error("there can be only one platform::Application");
    m_impl->app = std::make_unique<QApplication>(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == kStartupReportSwitch)
            setStartupReportRequested(true);
    QCoreApplication::setApplicationName(QStringLiteral("Melodrift"));
    // The installed desktop entry (share/applications/melodrift.desktop): the desktop shows its
    // name and icon for the program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("melodrift"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MELODRIFT_SHORT_VERSION));
    // The program ends only through Quit (the main window's Close calls it), never because the
    // last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    s_instance = this;
    detail::Scheduler::instance().attach();
}

namespace {

std::vector<std::function<void()>>& endActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

} // namespace

void atApplicationEnd(std::function<void()> action)
{
    endActions().push_back(std::move(action));
}

Application::~Application()
{
    detail::Scheduler::instance().shutdown();
    while (!endActions().empty()) {
        std::function<void()> action = std::move(endActions().back());
        endActions().pop_back();
        action();
    }
    s_instance = nullptr;
    m_impl->app.reset();
}

Application* Application::instance()
{
    return s_instance;
}

std::string Application::ShortVersion() const
{
    return s_shortVersion.value_or(MELODRIFT_SHORT_VERSION);
}

std::string Application::LongVersion() const
{
    return s_longVersion.value_or(MELODRIFT_LONG_VERSION);
}

void Application::setVersionTextsForTesting(std::optional<std::string> shortVersion,
                                            std::optional<std::string> longVersion)
{
    s_shortVersion = std::move(shortVersion);
    s_longVersion = std::move(longVersion);
}

int Application::Run()
{
    if (!m_impl->quitting) {
        const int code = QApplication::exec();
        if (!m_impl->quitting)
            m_impl->exitCode = code;
    }
    // The quit request is spent; a later Run (tests do this) starts afresh.
    const int code = m_impl->exitCode;
    m_impl->quitting = false;
    m_impl->exitCode = 0;
    return code;
}

bool Application::isQuitting() const
{
    return m_impl->quitting;
}

namespace {
std::function<void()> s_quitHandler;
bool s_inQuitHandler = false;
} // namespace

void setQuitHandler(std::function<void()> handler) { s_quitHandler = std::move(handler); }

void Quit(int exitCode)
{
    Application* app = Application::instance();
    if (!app)
        return;
    if (s_quitHandler && !s_inQuitHandler) {
        s_inQuitHandler = true;
        const std::function<void()> handler = s_quitHandler;
        invokeGuarded(handler, "Quit");
        s_inQuitHandler = false;
    }
    app->m_impl->quitting = true;
    app->m_impl->exitCode = exitCode;
    // Without a running loop there is nothing to end: Run returns at once when it is called. Asking
    // Qt anyway would make every later event loop return immediately.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}

namespace detail {

bool isApplicationQuitting()
{
    Application* app = Application::instance();
    return app && app->isQuitting();
}

} // namespace detail

} // namespace platform
