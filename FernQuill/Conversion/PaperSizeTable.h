#pragma once

#include <QString>
#include <optional>

// The named paper sizes the print server knows, with their sizes in 1/14400 inch, and the sizes
// whose finished sheet lies landscape.
class PaperSizeTable {
public:
    struct Row {
        const char16_t* name;
        int typeNum;
        quint32 width;  // 1/14400 inch
        quint32 height; // 1/14400 inch
    };

    static std::optional<Row> find(const QString& name);
    static bool isLandscapeFinishedSheet(const QString& name);
};
