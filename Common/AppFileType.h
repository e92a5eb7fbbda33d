#pragma once

#include "Platform/PlistValue.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace Platform {
class Bundle;
}

// Tells the kind of a document from its first bytes. The kinds come from the bundle's
// "FileType_*.plist" resources; each kind's display name also selects its built-in signature test.
class AppFileType {
public:
    // At most this many bytes are read from a file.
    static constexpr qint64 kHeadBytes = 256;

    static AppFileType& sharedInstance();
    AppFileType() = default;

    // Appends the "FileTypeInfo" entry of every "FileType_*.plist" resource, in file-name order.
    void loadFileTypePlugIns();
    void loadFileTypePlugIns(const Platform::Bundle& bundle);

    // The number of the first listed kind whose test accepts the file; 0 when none does.
    int fileTypeFromPath(const QString& path) const;
    // The display name of the kind; the localized "Unknown" when there is none.
    QString stringFromFileType(int fileType) const;

    // The signature tests, on a file's first bytes.
    static bool _IsJPEG(const QByteArray& bytes);
    static bool _IsSunRaster(const QByteArray& bytes);
    static bool _IsTIFF(const QByteArray& bytes);
    static bool _IsBMP(const QByteArray& bytes);
    static bool _IsPNG(const QByteArray& bytes);
    static bool _IsPDF(const QByteArray& bytes);
    static bool _IsPS(const QByteArray& bytes);
    static bool _IsEPS(const QByteArray& bytes);
    static bool _IsXWD(const QByteArray& bytes);

private:
    std::vector<Platform::PlistDict> _fileTypeInfoArray;
};
