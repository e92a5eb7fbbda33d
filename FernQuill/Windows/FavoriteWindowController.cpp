// The favorites manager: the window, the list and its selection, the settings tree and the checks
// of the edited row.
#include "FernQuill/Windows/FavoriteWindowController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/AppPreferencePopups.h"
#include "Common/Windows/TableViewExtensions.h"
#include "Common/Windows/TextFieldFormatterAttach.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/Windows/OptionPaneHost.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "ui_Favorite.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

namespace {

// The option panes know no file type here: the option set of no particular document.
constexpr int kNoFileType = 0;
// Looked up in the table's model at each reload. An identifier that has no column there gives a
// negative index, and that column is then left unfilled.
const QString kNameColumn = u"name"_s;
const QString kCommentColumn = u"comment"_s;

// A sheet whose Escape and close box cancel through the controller.
class FavoriteSheet : public QDialog {
public:
    // No parent is passed to QDialog, so the sheet starts without an owner and the controller's
    // unique_ptr is what deletes it.
    explicit FavoriteSheet(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    // The base reject() is not called, so the dialog stays open until the callback closes it. That
    // way Escape and the close box go through the same cleanup as the Cancel button.
    void reject() override { m_cancel(); }
    // Goes to QDialog::done, not to reject(), so closing from _endSheet does not call the cancel
    // callback a second time.
    void closeWithResult(int result) { QDialog::done(result); }

private:
    std::function<void()> m_cancel;
};

} // namespace

FavoriteWindowController& FavoriteWindowController::sharedInstance()
{
    return Platform::SharedInstance<FavoriteWindowController>::get();
}

// Constructor and destructor are defined here because the header only forward-declares QDialog and
// Ui::Favorite, and a unique_ptr needs the complete type to delete its object.
FavoriteWindowController::FavoriteWindowController() = default;
FavoriteWindowController::~FavoriteWindowController() = default;

// The angle brackets are added here, so a localised "Current" becomes "<Current>". The default
// row's name is the localised text as it stands.
QString FavoriteWindowController::currentSettingName()
{
    return u'<' + BSLocalizedString(PreferenceKeys::kStrCurrentSetting) + u'>';
}

QString FavoriteWindowController::defaultSettingName()
{
    return BSLocalizedString(PreferenceKeys::kStrDefaultFavorite);
}

// Builds the sheet once and keeps it for later openings. windowDidLoad uses both m_window and
// m_ui, so it has to come after setupUi. Code that touches m_ui relies on this having run.
QDialog* FavoriteWindowController::window()
{
    if (!m_window) {
        m_window = std::make_unique<FavoriteSheet>([this] { sheetCancel(); });
        m_ui = std::make_unique<Ui::Favorite>();
        m_ui->setupUi(m_window.get());
        windowDidLoad();
    }
    return m_window.get();
}

// Runs once for the one sheet that is built. Calling it again would connect the signals twice, and
// one click would then be handled two times.
void FavoriteWindowController::windowDidLoad()
{
    m_window->setWindowTitle(BSLocalizedString(AppKeys::kStrFavoriteWindowTitle));
    m_ui->_titleFavoriteList->setText(BSLocalizedString(AppKeys::kStrFavoriteList));
    m_ui->_titleSettingList->setText(BSLocalizedString(AppKeys::kStrSettingList));
    m_ui->_nameTitle->setText(BSLocalizedString(AppKeys::kStrName) + u':');
    m_ui->_commentTitle->setText(BSLocalizedString(AppKeys::kStrComment) + u':');
    m_ui->_deleteButton->setText(BSLocalizedString(AppKeys::kStrDelete));
    m_ui->_importButton->setText(BSLocalizedString(AppKeys::kStrImport));
    m_ui->_exportButton->setText(BSLocalizedString(AppKeys::kStrExport));
    m_ui->_cancelButton->setText(BSLocalizedString(AppKeys::kStrCancel));
    m_ui->_okButton->setText(BSLocalizedString(AppKeys::kStrOK));
    const QString placeholder = BSLocalizedString(AppKeys::kStrPlaceholderMaxChars);
    // The limits come from FavoriteItem, whose checkName and checkComment also judge the texts
    // later in _checkValid.
    attachMaxBytesFormatter(m_ui->_nameEditField, quint32(FavoriteItem::maxNameLength()), placeholder, QString());
    attachMaxBytesFormatter(m_ui->_commentEditField, quint32(FavoriteItem::maxCommentLength()), placeholder, QString());
    if (setBrowserCellToColumn(m_ui->_favoriteListView, kNameColumn)) {
        _normalItemIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        _classicIcon = AppPreferencePopups::clasicIcon();
    }
    // The filter sits on the viewport because an item view receives its mouse presses there. It
    // sees a press before the table changes the selection, while the edited row can still be
    // checked.
    m_ui->_favoriteListView->viewport()->installEventFilter(this);
    connect(m_ui->_favoriteListView, &QTableWidget::itemSelectionChanged, this,
            &FavoriteWindowController::tableViewSelectionDidChange);
    // QLineEdit emits returnPressed before the key goes on to the dialog's default button, so the
    // flag set by this slot is ready when sheetOk reads it.
    connect(m_ui->_nameEditField, &QLineEdit::returnPressed, this,
            &FavoriteWindowController::_nameEditingEndedByReturn);
    connect(m_ui->_okButton, &QPushButton::clicked, this, &FavoriteWindowController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, this, &FavoriteWindowController::sheetCancel);
    connect(m_ui->_deleteButton, &QPushButton::clicked, this, &FavoriteWindowController::clickedDelete);
    connect(m_ui->_importButton, &QPushButton::clicked, this, &FavoriteWindowController::clickedImport);
    connect(m_ui->_exportButton, &QPushButton::clicked, this, &FavoriteWindowController::clickedExport);
}

// Returns as soon as the sheet is open; the outcome arrives later through _endSheet. The rows and
// the snapshot of the current options must be ready before row 0 is selected, since selecting it
// fills the tree from that snapshot.
void FavoriteWindowController::showSheet(QWidget* owner, const QString& profilePath, DidEndSelector didEndSelector)
{
    window();
    _buildRows();
    _didEndSelector = std::move(didEndSelector);
    _profilePath = profilePath;
    OptionPaneHost& host = OptionPaneHost::shared();
    try {
        host.updateEnabledStates(kNoFileType, false, false, false);
        _currentPrintOption =
            host.gatherPrintOptionValues(false, kNoFileType, false, false, false).value_or(PlistDict());
    } catch (const Platform::Exception& exception) {
        // A failure to gather the options is logged and leaves the first row with an empty
        // snapshot; the sheet still opens.
        Platform::Log::line(u"##### "_s + exception.name() + u" "_s + exception.reason());
        _currentPrintOption.clear();
    }
    m_owner = owner;
    // The sheet hangs on the owner only while it is open, so the owner never owns it.
    if (owner) {
        // The window flags are passed along because setParent without them would turn the dialog
        // into a child widget drawn inside the owner.
        m_window->setParent(owner, m_window->windowFlags());
        m_window->setWindowModality(Qt::WindowModal);
    }
    _reloadList();
    _selectRow(0);
    m_window->open();
}

// ---- the list ----

void FavoriteWindowController::_buildRows()
{
    // The two fixed rows get no path, and an empty path is what marks them in the icon choice.
    // Their order must match kFirstFileRow, which is 2.
    _favoriteItemArray = {FavoriteItem(currentSettingName()), FavoriteItem(defaultSettingName())};
    _removedItemArray.clear();
    for (const QString& path : AppPreference::sharedInstance().arrayForFavoritePath()) {
        FavoriteItem item(FavoriteFile::nameWithPath(path));
        item.setComment(FavoriteFile::favoriteFileWithContentsOfFile(path).comment());
        item.setPath(path);
        _favoriteItemArray << item;
    }
}

// The condition groups as (no path or inside the home folder), so the fixed rows and the user's
// own files get the normal icon and a file elsewhere gets the classic one.
QIcon FavoriteWindowController::_iconForItem(const FavoriteItem& item) const
{
    return item.path().isEmpty() || _isInsideFolder(item.path(), QDir::homePath()) ? _normalItemIcon : _classicIcon;
}

void FavoriteWindowController::_reloadList()
{
    QTableWidget* table = m_ui->_favoriteListView;
    // Without the blocker, changing rows or restoring the selection could run
    // tableViewSelectionDidChange, which would refill the edit fields and the tree in the middle
    // of the reload.
    const QSignalBlocker blocker(table);
    const int selected = _selectedRow();
    table->setRowCount(numberOfRows());
    const int nameColumn = columnWithIdentifier(table->model(), kNameColumn);
    const int commentColumn = columnWithIdentifier(table->model(), kCommentColumn);
    for (int row = 0; row < numberOfRows(); ++row) {
        const FavoriteItem& item = _favoriteItemArray.at(row);
        // The table takes ownership of each new item and deletes the one it replaces.
        if (nameColumn >= 0)
            table->setItem(row, nameColumn, new QTableWidgetItem(_iconForItem(item), item.name()));
        if (commentColumn >= 0)
            table->setItem(row, commentColumn, new QTableWidgetItem(item.comment()));
    }
    // The selection is restored by index and only while that row exists: with row 4 selected and
    // the list down to 4 rows, nothing is reselected.
    if (selected >= 0 && selected < numberOfRows())
        table->selectRow(selected);
}

// Gives -1 when nothing is selected. Callers compare with kFirstFileRow, so -1 counts as "not a
// file" along with rows 0 and 1.
int FavoriteWindowController::_selectedRow() const
{
    const QModelIndexList rows = m_ui->_favoriteListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Signals are held back so that clearing and selecting do not each run the handler. It is then
// called once by hand, which also refreshes the fields and the tree when the row was selected
// already.
void FavoriteWindowController::_selectRow(int row)
{
    {
        const QSignalBlocker blocker(m_ui->_favoriteListView);
        m_ui->_favoriteListView->clearSelection();
        m_ui->_favoriteListView->selectRow(row);
    }
    tableViewSelectionDidChange();
}

void FavoriteWindowController::tableViewSelectionDidChange()
{
    const int row = _selectedRow();
    const bool isFile = row >= kFirstFileRow;
    for (QWidget* part : {static_cast<QWidget*>(m_ui->_nameTitle), static_cast<QWidget*>(m_ui->_nameEditField),
                          static_cast<QWidget*>(m_ui->_commentTitle), static_cast<QWidget*>(m_ui->_commentEditField),
                          static_cast<QWidget*>(m_ui->_deleteButton), static_cast<QWidget*>(m_ui->_exportButton)})
        part->setEnabled(isFile);
    // With no selection the parts are disabled, but the fields and the tree keep what they showed.
    if (row < 0)
        return;
    const FavoriteItem& item = _favoriteItemArray.at(row);
    m_ui->_commentEditField->setText(item.comment().isNull() ? u""_s : item.comment());
    // setText also clears the field's modified flag, so a Return pressed before the name is edited
    // goes straight on to closing the sheet.
    m_ui->_nameEditField->setText(item.name().isNull() ? u""_s : item.name());
    _showSettingsOfRow(row);
}

// A favorite shows the default settings under its own; the default entry the defaults; the
// current entry the snapshot taken when the sheet opened.
void FavoriteWindowController::_showSettingsOfRow(int row)
{
    OptionPaneHost& host = OptionPaneHost::shared();
    if (row == 0)
        return _showSettings(_currentPrintOption);
    PlistDict options = host.defaultSettings();
    if (row >= kFirstFileRow) {
        // The file is read from the row's stored path, which still names the file on disk even
        // after the row was renamed in memory.
        const FavoriteFile file = FavoriteFile::favoriteFileWithContentsOfFile(_favoriteItemArray.at(row).path());
        const PlistDict own =
            PrintOptionConverter::sharedInstance().toPpdKeywordFormat(file.options().value_or(PlistDict()));
        // A key in both sets takes the favorite's value: with a default of 1 and an own value of 3
        // the tree gets 3, while keys found only in the defaults stay.
        for (const auto& [key, value] : own)
            options.insert(key, value);
    }
    _showSettings(options);
}

// The tree lists the option set, with the kept profile's values over it. A profile file that has
// gone is reported here and the option set is shown without it.
void FavoriteWindowController::_showSettings(const PlistDict& options)
{
    // Stored before the profile is read, so if reading throws, the options are still there to be
    // shown. The profile is read anew at each call.
    m_shownSettings = options;
    if (!_profilePath.isEmpty()) {
        try {
            const std::optional<PlistDict> profile =
                AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(_profilePath);
            for (const auto& [key, value] : profile.value_or(PlistDict()))
                m_shownSettings.insert(key, value);
        } catch (const Platform::Exception& exception) {
            ExceptionAlert(exception);
        }
    }
    QTreeWidget* tree = m_ui->_treeView;
    tree->clear();
    for (const auto& [key, value] : m_shownSettings)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{key, value.toString()}));
    tree->resizeColumnToContents(0);
}

// ---- validating ----

void FavoriteWindowController::_refuse(const QString& text, QLineEdit* field)
{
    // The alert's answer is ignored, and this function does not undo anything: the caller has to
    // return without going on.
    Platform::Alert alert = SimpleAlertObject(text, QString());
    alert.beginSheetModalForWindow(m_window.get(), [](int) {});
    field->setFocus();
}

// Moves the edited texts into the selected row if they pass the checks, and returns false after
// telling the user why they do not. The fixed rows and an empty selection have nothing to check
// and pass.
bool FavoriteWindowController::_checkValid()
{
    const int row = _selectedRow();
    if (row < kFirstFileRow)
        return true;
    FavoriteItem& item = _favoriteItemArray[row];
    const QString name = m_ui->_nameEditField->text();
    std::optional<QString> error = FavoriteItem::checkName(name);
    if (!error)
        error = _isSameNameExists(name, item.path(), false);
    if (error) {
        _refuse(*error, m_ui->_nameEditField);
        return false;
    }
    // The name is stored before the comment is checked, so a refused comment leaves the new name
    // in the row. Both exist in memory only until OK.
    item.setName(name);
    const QString comment = m_ui->_commentEditField->text();
    if (const std::optional<QString> refused = FavoriteItem::checkComment(comment)) {
        _refuse(*refused, m_ui->_commentEditField);
        return false;
    }
    item.setComment(comment);
    // The reload that follows does not call setText on the field, so the flag is cleared here.
    // Otherwise the next Return would count as another edit and not close the sheet.
    m_ui->_nameEditField->setModified(false);
    return true;
}

// Returns the message to show, or nothing if the name is free. With an empty path, another row of
// that name is enough for a clash. With a path, the other row must also be the existing file that
// this name would give in the same folder.
std::optional<QString> FavoriteWindowController::_isSameNameExists(const QString& name, const QString& path,
                                                                   bool importing) const
{
    if (name.isNull())
        return std::nullopt;
    // The selected row is skipped so that it does not clash with itself. An import has no row of
    // its own yet, so -1 makes it compare with all rows.
    const int selected = importing ? -1 : _selectedRow();
    const QString samePath = path.isEmpty() ? QString() : FavoriteFile::pathWithName(name, QFileInfo(path).path());
    for (int row = 0; row < numberOfRows(); ++row) {
        const FavoriteItem& other = _favoriteItemArray.at(row);
        if (row == selected || other.name() != name)
            continue;
        if (path.isEmpty() || (!other.path().isEmpty() && other.path() == samePath && QFileInfo::exists(samePath)))
            return Platform::cocoaFormat(BSLocalizedString(AppKeys::kStrThereIsSameFavoriteName), name);
    }
    return std::nullopt;
}

// What each file row becomes on OK must be a file of its own: two rows given one name, or the name
// of a file that is still there when the row is carried out, would make one favorite replace
// another.
std::optional<QString> FavoriteWindowController::_pendingNameClash() const
{
    const QString favorites = _userFavoritesFolder();
    QStringList targets;
    QStringList leaving;
    for (const FavoriteItem& removed : _removedItemArray)
        leaving << removed.path();
    for (int row = kFirstFileRow; row < numberOfRows(); ++row) {
        const FavoriteItem& item = _favoriteItemArray.at(row);
        // A file inside the user's favorites folder keeps its own folder; one from elsewhere is
        // judged as if it were to land in the favorites folder.
        const bool inside = _isInsideFolder(item.path(), favorites);
        const QString target =
            FavoriteFile::pathWithName(item.name(), inside ? QFileInfo(item.path()).path() : favorites);
        // Renaming A to B while B's file exists is a clash, even if B's row gets another name too.
        // It is allowed if B was deleted in this sheet, because its path is then in leaving.
        const bool taken = target != item.path() && QFileInfo::exists(target) && !leaving.contains(target);
        if (targets.contains(target) || taken)
            return Platform::cocoaFormat(BSLocalizedString(AppKeys::kStrThereIsSameFavoriteName), item.name());
        targets << target;
    }
    return std::nullopt;
}

void FavoriteWindowController::_nameEditingEndedByReturn()
{
    // Only a Return that ends an edit of the name stops at validating; the next one closes.
    _isOccurEnterOrReturnKeyEventOnNameEditField = m_ui->_nameEditField->isModified();
}

bool FavoriteWindowController::eventFilter(QObject* watched, QEvent* event)
{
    QTableWidget* table = m_ui ? m_ui->_favoriteListView : nullptr;
    if (!table || event->type() != QEvent::MouseButtonPress || watched != table->viewport())
        return QObject::eventFilter(watched, event);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const int row = table->rowAt(at.y());
    // Also covers a press on the empty area with nothing selected, where both values are -1.
    if (row == _selectedRow())
        return false;
    // Returning true swallows the press, so the selection stays on the row whose text was refused.
    if (!_checkValid())
        return true;
    // The list is refreshed before the table handles the press, so the row being left shows its
    // new name and comment when the selection moves.
    _reloadList();
    return false;
}

// ---- the end ----

void FavoriteWindowController::sheetOk()
{
    if (_isOccurEnterOrReturnKeyEventOnNameEditField) {
        _isOccurEnterOrReturnKeyEventOnNameEditField = false;
        if (_checkValid())
            _reloadList();
        return;
    }
    if (!_checkValid())
        return;
    _reloadList();
    // Checks the file rows together, which _checkValid does not do, and must come after it so that
    // the last edit is already in its row.
    if (const std::optional<QString> clash = _pendingNameClash()) {
        _refuse(*clash, m_ui->_nameEditField);
        return;
    }
    _endSheet(1);
}

void FavoriteWindowController::sheetCancel()
{
    // _endSheet dereferences m_window, so the sheet is created here if it does not exist yet.
    window();
    _endSheet(0);
}

void FavoriteWindowController::_endSheet(int returnCode)
{
    // The cast holds because window() creates nothing but a FavoriteSheet.
    static_cast<FavoriteSheet*>(m_window.get())->closeWithResult(returnCode);
    // Detached from the owner after closing; as its child, the sheet would be deleted with the
    // owner while m_window still points to it.
    m_window->setParent(nullptr, m_window->windowFlags());
    _sheetDidEnd(returnCode);
}

void FavoriteWindowController::_sheetDidEnd(int returnCode)
{
    if (returnCode == 1) {
        // The files are changed before the end selector runs, so it finds the new state on disk.
        // The rows are cleared after it and can still be read from within it. On Cancel they are
        // simply dropped.
        _carryOutChanges();
        if (_didEndSelector)
            _didEndSelector(*this);
    }
    _favoriteItemArray.clear();
    _removedItemArray.clear();
    _currentPrintOption.clear();
}
