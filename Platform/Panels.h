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
    // The first is required: a name without it gets it appended.
    QStringList fileTypes;
    // Shown below the file chooser while the panel runs, then handed back to its parent as it was
    // (not owned; nullptr: none).
    QWidget* accessoryView = nullptr;
    // Window-modal on the parent instead of application-modal.
    bool asSheet = false;
};

// The windows of the open and save panels. They come from the platform's window library, which
// each windowed application installs at start; this library itself links no widgets.
class PanelWindows {
public:
    virtual ~PanelWindows() = default;
    // Both run modal; nullopt when the user cancelled.
    virtual std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request, QWidget* parent) = 0;
    virtual std::optional<QString> runSavePanel(const SavePanelRequest& request, QWidget* parent) = 0;
};

// Open and save panels. nullopt when the user cancelled. With a responder set (tests), it
// answers instead of a window. Without installed windows (tools, logic tests) a panel that no
// responder answers is cancelled at once.
class Panels {
public:
    // The windows of the panels from now on (not owned; they live to the end of the process);
    // nullptr removes them.
    static void installWindows(PanelWindows* windows);

    using OpenResponder = std::function<std::optional<QStringList>(const OpenPanelRequest&)>;
    using SaveResponder = std::function<std::optional<QString>(const SavePanelRequest&)>;
    static void setOpenResponder(OpenResponder responder);
    static void setSaveResponder(SaveResponder responder);
    static void clearResponders();

    static std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request, QWidget* parent = nullptr);
    static std::optional<QString> runSavePanel(const SavePanelRequest& request, QWidget* parent = nullptr);
};

} // namespace Platform
