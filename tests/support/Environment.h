#pragma once

// Changes to the process environment that are undone at the end of the scope. The test main
// pins the time zone (UTC) and the locale (C.UTF-8); a test about another one sets it here.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with nullopt, removes) an environment variable until the end of the scope. Setting
// TZ also makes the C library read it again.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~EnvironmentVariable() { set(m_old); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
        if (m_name == "TZ")
            tzset();
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// The C library's locale switched to `name` (all categories) until the end of the scope, as a
// user's session would have it. A locale that is not installed fails the test that needs it
// (tools/install-deps.sh generates the ones the tests use); isSet() then says false.
class CLocale {
public:
    explicit CLocale(const char* name)
    {
        if (const char* old = std::setlocale(LC_ALL, nullptr))
            m_old = old;
        m_set = std::setlocale(LC_ALL, name) != nullptr;
        if (!m_set)
            ADD_FAILURE() << "the locale " << name << " is not installed (tools/install-deps.sh generates it)";
    }
    ~CLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

    bool isSet() const { return m_set; }

private:
    std::string m_old = "C";
    bool m_set = false;
};

} // namespace testsupport
