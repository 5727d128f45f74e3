#include "platform/plugins/AppleScriptMBS.h"

#include "platform/musiclibrary/ScriptEngine.h"

namespace platform {

AppleScriptMBS::AppleScriptMBS() = default;

AppleScriptMBS::~AppleScriptMBS()
{
    // A run keeps one runner for many scripts; when it lets go, what it changed reaches the file
    // (within the second, so that many short runs do not write it many times).
    if (m_changedLibrary)
        musiclibrary::MusicLibrary::shared().flushSoon();
}

void AppleScriptMBS::Compile(const std::string& text)
{
    m_result.clear();
    auto compiled = musiclibrary::compileScript(text);
    if (!compiled) {
        m_script.reset();
        m_lastError = musiclibrary::kCompileError;
        return;
    }
    m_script = std::make_unique<musiclibrary::CompiledScript>(std::move(*compiled));
    m_lastError = musiclibrary::kNoScriptError;
}

void AppleScriptMBS::Execute()
{
    if (!m_script) {
        m_result.clear();
        m_lastError = musiclibrary::kNothingCompiled;
        return;
    }
    const musiclibrary::ScriptOutcome outcome = musiclibrary::executeScript(*m_script, musiclibrary::MusicLibrary::shared());
    m_result = outcome.result;
    m_lastError = outcome.error;
    m_changedLibrary = m_changedLibrary || musiclibrary::MusicLibrary::shared().isDirty();
}

} // namespace platform
