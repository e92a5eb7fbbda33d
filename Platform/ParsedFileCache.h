#pragma once

#include "Platform/FileStamp.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform {

// The immutable value parsed from one file, shared by every thread and parsed again only when
// another path is asked for or the file changes (see FileStamp). The lock is held only to look at
// and swap the kept pointer, never while a file is read; two threads that meet a change at once
// may both parse it, and either result is kept.
template <typename T> class ParsedFileCache {
public:
    // Parses the file at the path; none when it cannot be read.
    using Parser = std::function<std::shared_ptr<const T>(const QString& path)>;

    explicit ParsedFileCache(Parser parse) : m_parse(std::move(parse)) {}

    // The value of the file at the path; none when no regular file is there or it does not parse
    // (a file that does not parse is not read again until it changes).
    std::shared_ptr<const T> valueForPath(const QString& path) const
    {
        const std::optional<FileStamp> stamp = FileStamp::ofFile(path);
        if (!stamp)
            return nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_kept && m_kept->path == path && m_kept->stamp == *stamp)
                return m_kept->value;
        }
        std::shared_ptr<const T> value = m_parse(path);
        const std::lock_guard lock(m_mutex);
        m_kept = Kept{path, *stamp, value};
        return value;
    }

private:
    struct Kept {
        QString path;
        FileStamp stamp;
        std::shared_ptr<const T> value;
    };

    Parser m_parse;
    mutable std::mutex m_mutex;
    mutable std::optional<Kept> m_kept;
};

} // namespace Platform
