#pragma once

#include "Platform/SharedInstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace Ui {
class SaveFavorite;
}

// The sheet that asks for a new favorite's name and comment, each limited to the bytes a favorite
// file holds. Save checks both and keeps the sheet open with an alert while one is refused.
class SaveFavoriteWindowController : public QObject {
    Q_OBJECT
public:
    using DidEndCallback = std::function<void(SaveFavoriteWindowController&)>;

    static SaveFavoriteWindowController& sharedInstance();
    ~SaveFavoriteWindowController() override;

    // The sheet, loaded from its description on first use.
    QDialog* window();

    // Opens the sheet on the parent window with the name and comment (null for none); the default
    // favorite's name starts both fields empty. After Save the callback gets the controller.
    void showSheet(QWidget* parentWindow, DidEndCallback didEnd, const QString& name, const QString& comment);
    QString name();
    QString comment();

    void sheetOk();
    void sheetCancel();

private:
    friend class Platform::SharedInstance<SaveFavoriteWindowController>;
    SaveFavoriteWindowController();
    void windowDidLoad();
    void _endSheet(int result);

    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<Ui::SaveFavorite> m_ui;
    DidEndCallback _didEndSelector;
};
