/*
 * Turns exceptions that escape handlers into one line of text and passes it to a replaceable
 * reporter, or to stderr. The guarded call catches the exception, builds the text while it is
 * still current, and reports only after leaving the catch block. ThreadUnwind is rethrown along
 * this path, because a killed thread ends by that exception reaching its fiber's body.
 */
#include "platform/runtime/Report.h"

#include "platform/runtime/Scheduler.h"

#include "platform/runtime/ThreadFiber.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace platform {

namespace {

std::function<void(const std::string&)>& reporter()
{
    static std::function<void(const std::string&)> instance;
    return instance;
}

// Keeps what follows the last "::", so platform::detail::ThreadUnwind becomes ThreadUnwind. If
// demangling fails, the raw type name is used.
std::string shortClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The demangler allocates its result with malloc; after a failure this frees null, which is
    // harmless.
    std::free(demangled);
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace

std::function<void(const std::string&)> setUncaughtReporter(std::function<void(const std::string&)> newReporter)
{
    return std::exchange(reporter(), std::move(newReporter));
}

std::string describeCurrentException(const char* where)
{
    std::string cls = "unknown";
    std::string what;
    try {
        // Rethrows the current exception to learn its type; with none being handled, this would
        // terminate the program.
        throw;
    } catch (const std::exception& e) {
        cls = shortClassName(typeid(e));
        what = e.what();
    } catch (...) {
        // Covers thrown values outside std::exception: throw 7 is reported as class int.
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            cls = shortClassName(*type);
    }
    std::string text = "An exception of class " + cls + " was not handled";
    if (where && *where)
        text += std::string(" in ") + where;
    if (!what.empty() && what != cls)
        text += ": " + what;
    else
        text += ".";
    return text;
}

void reportUncaught(const std::string& text)
{
    // A copy: the reporter may replace itself while it shows the text.
    std::function<void(const std::string&)> show = reporter();
    if (show) {
        try {
            show(text);
            return;
        } catch (const detail::ThreadUnwind&) {
            // A kill can arrive while the reporter waits.
            throw;
        } catch (...) {
            // The report must not fail in turn; fall back to stderr.
        }
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

bool isRuntimeUnwind(const std::exception_ptr& e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const detail::ThreadUnwind&) {
        return true;
    } catch (...) {
        return false;
    }
}

void invokeGuarded(const std::function<void()>& handler, const char* where)
{
    if (!handler)
        return;
    std::string failure;
    // An event handler may change what a waiting thread waits for.
    struct WakeAfter {
        // As a destructor it runs on every exit, including an unwind, and after any report.
        ~WakeAfter() { detail::Scheduler::instance().wakeWaitersIfAny(); }
    } wakeAfter;
    try {
        handler();
        return;
    } catch (const detail::ThreadUnwind&) {
        throw;
    } catch (...) {
        failure = describeCurrentException(where);
    }
    reportUncaught(failure);
}

} // namespace platform
