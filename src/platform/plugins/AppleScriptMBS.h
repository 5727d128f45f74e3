#pragma once

// The plug-in's AppleScript runner. Compile takes a script text and Execute runs it; Result is
// the last execution's result in display form (a text in double quotes, a reference bare) and
// Lasterror the error number of the last Compile or Execute (0 on success).
//
// On this platform the runner speaks to the music library of platform/musiclibrary, which knows
// only the script forms the program composes: any other text fails to compile (Lasterror
// -2741, empty Result), and executing it then gives an empty result again. Execute is
// synchronous and never yields. A runner holds one compiled script at a time; Compile replaces
// it. When a runner that changed the library goes, the change is written to the library's file
// (at most once a second).

#include <cstdint>
#include <memory>
#include <string>

namespace musiclibrary {
struct CompiledScript;
}

namespace platform {

class AppleScriptMBS {
public:
    AppleScriptMBS();
    ~AppleScriptMBS();
    AppleScriptMBS(const AppleScriptMBS&) = delete;
    AppleScriptMBS& operator=(const AppleScriptMBS&) = delete;

    // The text is Unicode text (this platform's texts always are: UTF-8 in memory).
    bool UnicodeText = false;

    void Compile(const std::string& text);
    void Execute();
    const std::string& Result() const { return m_result; }
    int32_t Lasterror() const { return m_lastError; }

private:
    std::unique_ptr<musiclibrary::CompiledScript> m_script;
    std::string m_result;
    int32_t m_lastError = 0;
    bool m_changedLibrary = false;
};

} // namespace platform
