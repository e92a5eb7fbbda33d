#pragma once

#include "Common/FavoriteItem.h"
#include "Platform/PlistValue.h"
#include "Platform/SharedInstance.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLineEdit;
class QWidget;

namespace Ui {
class Favorite;
}

// The favorites manager: a sheet listing the current settings, the default settings and every
// favorite file, where the user renames favorites, edits their comments, deletes, imports and
// exports them while a tree shows the selected entry's settings. Every change stays in memory
// until OK; Cancel leaves every file as it was.
class FavoriteWindowController : public QObject {
    Q_OBJECT
public:
    using DidEndSelector = std::function<void(FavoriteWindowController&)>;

    static FavoriteWindowController& sharedInstance();
    ~FavoriteWindowController() override;

    // The sheet, loaded from its description on first use.
    QDialog* window();

    // Opens the sheet on the owner's window for the profile (null for none). After OK the changes
    // are carried out on the files, then the end selector gets the controller.
    void showSheet(QWidget* owner, const QString& profilePath, DidEndSelector didEndSelector);

    void sheetOk();
    void sheetCancel();
    void clickedDelete();
    void clickedImport();
    void clickedExport();

    // The rows while the sheet is open: the current settings, the default settings, the files.
    int numberOfRows() const { return int(_favoriteItemArray.size()); }
    const QList<FavoriteItem>& rows() const { return _favoriteItemArray; }
    // The option set the settings tree shows (the profile's values over it).
    const Platform::PlistDict& shownSettings() const { return m_shownSettings; }

    // "<name>" texts of the two fixed rows.
    static QString currentSettingName();
    static QString defaultSettingName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Platform::SharedInstance<FavoriteWindowController>;
    FavoriteWindowController();
    void windowDidLoad();

    // The list.
    void _buildRows();
    void _reloadList();
    void _selectRow(int row);
    int _selectedRow() const;
    QIcon _iconForItem(const FavoriteItem& item) const;
    void tableViewSelectionDidChange();
    void _showSettingsOfRow(int row);
    void _showSettings(const Platform::PlistDict& options);

    // Validating.
    bool _checkValid();
    void _refuse(const QString& text, QLineEdit* field);
    std::optional<QString> _isSameNameExists(const QString& name, const QString& path, bool importing) const;
    std::optional<QString> _pendingNameClash() const;
    void _nameEditingEndedByReturn();

    // The end of the sheet and the files.
    void _endSheet(int returnCode);
    void _sheetDidEnd(int returnCode);
    void _carryOutChanges();
    void _updateFavoriteFile(const FavoriteItem& item, const QString& favoritesFolder);
    void _importFile(const QString& path);
    void _showLater(const QString& text);
    static void _failedToUpdate(const QString& path);
    static QString _userFavoritesFolder();
    // Compares whole path components: "/a/bc" is not inside "/a/b".
    static bool _isInsideFolder(const QString& path, const QString& folder);

    // Rows 0 and 1 are the current and the default settings.
    static constexpr int kFirstFileRow = 2;

    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<Ui::Favorite> m_ui;
    QList<FavoriteItem> _favoriteItemArray;
    QList<FavoriteItem> _removedItemArray;
    DidEndSelector _didEndSelector;
    QPointer<QWidget> m_owner;
    QString _profilePath;
    Platform::PlistDict _currentPrintOption;
    Platform::PlistDict m_shownSettings;
    bool _isOccurEnterOrReturnKeyEventOnNameEditField = false;
    QIcon _normalItemIcon;
    QIcon _classicIcon;
};
