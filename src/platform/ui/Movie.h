#pragma once

#include "platform/core/Ref.h"

#include <string>

namespace platform {

// A sound or movie file opened for the movie player (FolderItem::OpenAsMovie). It only names
// the file; the player decodes it when the movie is put into it.
class Movie {
public:
    explicit Movie(std::string path) : m_path(std::move(path)) {}

    // The movie for the file at `path`; nil when there is no readable file there.
    static Ref<Movie> open(const std::string& path);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

using MovieRef = Ref<Movie>;

} // namespace platform
