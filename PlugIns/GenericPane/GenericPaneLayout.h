#pragma once

#include "Platform/PlistValue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The layout file of a generic pane bundle ("PaneLayout.plist"): per role (the entry "Default"
// for a bundle loaded without one) the pane's tab label key and the names of its controls in the
// UI description, top to bottom. Parsed once; entries of the wrong type are logged and left out.
class GenericPaneLayout {
public:
    struct Pane {
        QString panelName;
        QStringList controls;
    };

    static constexpr qint64 kMaxFileBytes = 256 * 1024;
    inline static const QString kFileName = QStringLiteral("PaneLayout");
    inline static const QString kDefaultRole = QStringLiteral("Default");

    static GenericPaneLayout fromPlist(const Platform::PlistValue& value);
    // nullopt when the file is missing or no property list.
    static std::optional<GenericPaneLayout> readFile(const QString& path);

    // The pane of the role (a null role: "Default"); nullptr when the file has none.
    const Pane* pane(const QString& roleName) const;

private:
    QHash<QString, Pane> m_panes;
};
