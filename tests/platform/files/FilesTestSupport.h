#pragma once

// The file platform's tests use the shared helpers under these names.

#include "support/Environment.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <string>

namespace filestest {

// The shared scratch folder, with its path as a plain string (the file platform speaks POSIX paths).
class ScratchFolder : public testsupport::ScratchFolder {
public:
    ScratchFolder() : testsupport::ScratchFolder("files-test"), m_text(testsupport::ScratchFolder::path().string()) {}
    const std::string& path() const { return m_text; }
    std::string operator/(const std::string& name) const { return m_text + "/" + name; }

private:
    std::string m_text;
};

using testsupport::EnvironmentVariable;
using testsupport::readFile;
using testsupport::writeFile;

} // namespace filestest
