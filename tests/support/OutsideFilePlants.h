#pragma once

// What a test plants at a path that a reader of outside files must refuse, one row per way the
// door refuses it.
#include "Platform/OutsideFile.h"

#include <QFile>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

struct OutsideFilePlant {
    const char* what;
    Platform::OutsideFileFailure failure;
    // Makes the thing at the path (good: a regular file of the test's own; cap: the reader's,
    // for the oversized file). False when it cannot be made here, the reason in *skip.
    std::function<bool(const QString& path, const QString& good, std::optional<qint64> cap, QString* skip)> make;
};

// A file of that size holding "K=1\n" first (sparse past it: the size is what counts).
inline bool makeOutsideFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("K=1\n") == 4 && file.resize(size);
}

inline const std::vector<OutsideFilePlant>& outsideFilePlants()
{
    using namespace Qt::StringLiterals;
    using Platform::OutsideFileFailure;
    // A uid that owns nothing on a test machine.
    static constexpr uid_t kOtherUid = 54'321;
    static const std::vector<OutsideFilePlant> plants = {
        {"a FIFO", OutsideFileFailure::NotRegularFile,
         [](const QString& path, const QString&, std::optional<qint64>, QString*) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         }},
        {"a link to a regular file", OutsideFileFailure::NotRegularFile,
         [](const QString& path, const QString& good, std::optional<qint64>, QString*) {
             return QFile::link(good, path);
         }},
        {"another user's file", OutsideFileFailure::NotThisUsers,
         [](const QString& path, const QString&, std::optional<qint64>, QString* skip) {
             if (::getuid() != 0) {
                 *skip = u"giving a file to another user needs root"_s;
                 return false;
             }
             return makeOutsideFile(path, 4) && ::chown(QFile::encodeName(path).constData(), kOtherUid, kOtherUid) == 0;
         }},
        {"a file one byte over the cap", OutsideFileFailure::TooLarge,
         [](const QString& path, const QString&, std::optional<qint64> cap, QString* skip) {
             if (!cap) {
                 *skip = u"the reader has no cap"_s;
                 return false;
             }
             return makeOutsideFile(path, *cap + 1);
         }},
        {"a file this user may not read", OutsideFileFailure::NoPermission,
         [](const QString& path, const QString&, std::optional<qint64>, QString* skip) {
             if (::getuid() == 0) {
                 *skip = u"root reads every file"_s;
                 return false;
             }
             return makeOutsideFile(path, 4) && QFile::setPermissions(path, QFileDevice::WriteOwner);
         }},
    };
    return plants;
}
