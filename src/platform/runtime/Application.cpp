#include "platform/runtime/Application.h"

#include "platform/runtime/Report.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/StartupReport.h"
#include "platform/runtime/Translations.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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
    std::unique_ptr<QSocketNotifier> terminationNotifier;
};

namespace {

std::function<void()>& quitHandler()
{
    static auto* handler = new std::function<void()>();
    return *handler;
}
bool s_inQuitHandler = false;

// Runs the program's way out (see setQuitHandler) unless it is already running.
void runQuitHandler()
{
    if (!quitHandler() || s_inQuitHandler)
        return;
    s_inQuitHandler = true;
    const std::function<void()> handler = quitHandler();
    invokeGuarded(handler, "Quit");
    s_inQuitHandler = false;
}

// SIGTERM (the session's end, a system shutdown, kill) is turned into a Quit on the event loop:
// the handler only writes a byte to this pipe, which the loop reads. A second SIGTERM ends the
// process at once, as if there were no handler, so a program that cannot get back to its loop
// can still be stopped.
int s_terminationPipe[2] = {-1, -1};
volatile sig_atomic_t s_terminationAsked = 0;

extern "C" void onTerminationSignal(int signalNumber)
{
    if (s_terminationAsked) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    s_terminationAsked = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_terminationPipe[1], &byte, 1);
    errno = saved;
}

void installTerminationSignal(Application::Impl& impl)
{
    if (s_terminationPipe[0] < 0 && ::pipe2(s_terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    impl.terminationNotifier = std::make_unique<QSocketNotifier>(s_terminationPipe[0], QSocketNotifier::Read);
    QObject::connect(impl.terminationNotifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(s_terminationPipe[0], bytes, sizeof bytes) > 0) {
        }
        Quit(0);
    });
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void removeTerminationSignal(Application::Impl& impl)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    impl.terminationNotifier.reset();
}

std::function<void()>& exitHandler()
{
    static auto* handler = new std::function<void()>();
    return *handler;
}

// exit() while the application object lives: a library ended the process under the program
// (the display's connection broke, and the toolkit or Xlib calls exit). The program saves what
// it keeps, with no modal wait starting. Nothing is torn down: the process is ending, the
// toolkit's own objects may already be gone, and the windows stay as they are rather than be
// destroyed in an order nobody chose.
void atProcessExit()
{
    Application* app = Application::instance();
    if (!app || app->isQuitting())
        return;
    detail::markApplicationQuitting();
    const std::function<void()> handler = exitHandler();
    if (handler)
        invokeGuarded(handler, "Exit");
}

} // namespace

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
    loadTranslations(installedTranslationsFolder());
    static const bool exitHandlerRegistered = (std::atexit(&atProcessExit), true);
    (void)exitHandlerRegistered;
    installTerminationSignal(*m_impl);
#ifndef QT_NO_SESSIONMANAGER
    // The desktop session ends: the program ends as on Quit, saving what it keeps.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, [](QSessionManager&) { Quit(0); });
#endif
}

namespace {

std::vector<std::function<void()>>& endActions()
{
    static auto* actions = new std::vector<std::function<void()>>();
    return *actions;
}

} // namespace

void atApplicationEnd(std::function<void()> action)
{
    endActions().push_back(std::move(action));
}

Application::~Application()
{
    removeTerminationSignal(*m_impl);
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
        // The loop was ended from outside the program (the session manager, the toolkit): it
        // ends as on Quit, so the program's way out still runs.
        if (!m_impl->quitting)
            Quit(code);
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

void setQuitHandler(std::function<void()> handler) { quitHandler() = std::move(handler); }

void setExitHandler(std::function<void()> handler) { exitHandler() = std::move(handler); }

void Quit(int exitCode)
{
    Application* app = Application::instance();
    if (!app)
        return;
    runQuitHandler();
    app->m_impl->quitting = true;
    app->m_impl->exitCode = exitCode;
    // Without a running loop there is nothing to end: Run returns at once when it is called. Asking
    // Qt anyway would make every later event loop return immediately.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}

namespace detail {

void markApplicationQuitting()
{
    if (Application* app = Application::instance())
        app->impl().quitting = true;
}

bool isApplicationQuitting()
{
    Application* app = Application::instance();
    return app && app->isQuitting();
}

} // namespace detail

} // namespace platform
