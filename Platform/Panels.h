#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace Platform {

struct OpenPanelRequest {
    QString title;
    QString directory;
    QStringList fileTypes; // extensions without the dot; empty = any
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
};

struct SavePanelRequest {
    QString title;
    QString directory;
    QString fileName;
    QStringList fileTypes;
};

// Open and save panels. nullopt when the user cancelled. With a responder set (tests), it
// answers instead of a window.
class Panels {
public:
    using OpenResponder = std::function<std::optional<QStringList>(const OpenPanelRequest&)>;
    using SaveResponder = std::function<std::optional<QString>(const SavePanelRequest&)>;
    static void setOpenResponder(OpenResponder responder);
    static void setSaveResponder(SaveResponder responder);
    static void clearResponders();

    static std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request, QWidget* parent = nullptr);
    static std::optional<QString> runSavePanel(const SavePanelRequest& request, QWidget* parent = nullptr);
};

} // namespace Platform
