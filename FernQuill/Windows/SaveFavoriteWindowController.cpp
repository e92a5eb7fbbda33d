/*
 * Asks for a favorite's name and comment in one shared sheet and calls back only after both texts
 * have passed the FavoriteItem checks. showSheet fills the fields and stores the callback; the OK
 * button leads to sheetOk, the ways to cancel lead to sheetCancel, and both finish in _endSheet.
 * The callback receives the controller rather than the texts and reads them through name() and
 * comment(), so the fields stay filled after closing. window() builds the widgets on its first
 * call, and m_ui is null before that.
 */
#include "FernQuill/Windows/SaveFavoriteWindowController.h"

#include "Common/AppUtil.h"
#include "Common/FavoriteItem.h"
#include "Common/Windows/TextFieldFormatterAttach.h"
#include "FernQuill/AppKeys.h"
#include "Platform/Alert.h"
#include "ui_SaveFavorite.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A sheet whose Escape and close box cancel through the controller.
class SaveFavoriteSheet : public QDialog {
public:
    explicit SaveFavoriteSheet(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    void reject() override { m_cancel(); }
    // done() closes the dialog without passing through reject(), so ending the sheet from
    // sheetCancel does not call sheetCancel again.
    void closeWithResult(int result) { QDialog::done(result); }

private:
    std::function<void()> m_cancel;
};

} // namespace

SaveFavoriteWindowController& SaveFavoriteWindowController::sharedInstance()
{
    return Platform::SharedInstance<SaveFavoriteWindowController>::get();
}

// Defined here because the unique_ptr members need the complete Ui::SaveFavorite to destroy it,
// and the header only declares it.
SaveFavoriteWindowController::SaveFavoriteWindowController() = default;
SaveFavoriteWindowController::~SaveFavoriteWindowController() = default;

QDialog* SaveFavoriteWindowController::window()
{
    if (!m_window) {
        m_window = std::make_unique<SaveFavoriteSheet>([this] { sheetCancel(); });
        m_ui = std::make_unique<Ui::SaveFavorite>();
        m_ui->setupUi(m_window.get());
        windowDidLoad();
    }
    return m_window.get();
}

void SaveFavoriteWindowController::windowDidLoad()
{
    m_ui->_titleFavoriteName->setText(BSLocalizedString(AppKeys::kStrFavoriteName) + u':');
    m_ui->_titleComment->setText(BSLocalizedString(AppKeys::kStrComment) + u':');
    m_ui->_okButton->setText(BSLocalizedString(AppKeys::kStrSave));
    m_ui->_cancelButton->setText(BSLocalizedString(AppKeys::kStrCancel));
    m_window->setWindowTitle(BSLocalizedString(AppKeys::kStrSaveFavorite));
    const QString placeholder = BSLocalizedString(AppKeys::kStrPlaceholderMaxChars);
    attachMaxBytesFormatter(m_ui->_favoriteName, quint32(FavoriteItem::maxNameLength()), placeholder, QString());
    attachMaxBytesFormatter(m_ui->_comment, quint32(FavoriteItem::maxCommentLength()), placeholder, QString());
    connect(m_ui->_okButton, &QPushButton::clicked, this, &SaveFavoriteWindowController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, this, &SaveFavoriteWindowController::sheetCancel);
}

void SaveFavoriteWindowController::showSheet(QWidget* parentWindow, DidEndCallback didEnd, const QString& name,
                                             const QString& comment)
{
    window();
    const bool isDefault = FavoriteItem::isEqualToDefaultFavoriteName(name);
    m_ui->_favoriteName->setText(isDefault ? QString() : name);
    m_ui->_comment->setText(isDefault ? QString() : comment);
    _didEndSelector = std::move(didEnd);
    // The sheet hangs on the parent only while it is open, so the parent never owns it.
    if (parentWindow) {
        // Without the flags, setParent would turn the dialog into a plain child widget inside the
        // parent; passing its own flags keeps it a window.
        m_window->setParent(parentWindow, m_window->windowFlags());
        m_window->setWindowModality(Qt::WindowModal);
    }
    m_window->open();
}

QString SaveFavoriteWindowController::name()
{
    window();
    return m_ui->_favoriteName->text();
}

QString SaveFavoriteWindowController::comment()
{
    window();
    return m_ui->_comment->text();
}

void SaveFavoriteWindowController::sheetOk()
{
    // The comment is checked only once the name has passed, so the alert and the field that gets
    // the focus belong to the same error.
    QLineEdit* fieldInError = m_ui->_favoriteName;
    std::optional<QString> error = FavoriteItem::checkName(name());
    if (!error) {
        fieldInError = m_ui->_comment;
        error = FavoriteItem::checkComment(comment());
    }
    if (error) {
        Platform::Alert alert = SimpleAlertObject(*error, QString());
        alert.beginSheetModalForWindow(m_window.get(), [fieldInError](int) { fieldInError->setFocus(); });
        return;
    }
    _endSheet(1);
}

void SaveFavoriteWindowController::sheetCancel()
{
    window();
    _endSheet(0);
}

void SaveFavoriteWindowController::_endSheet(int result)
{
    static_cast<SaveFavoriteSheet*>(m_window.get())->closeWithResult(result);
    // A widget deletes its children, so a sheet left attached would be destroyed with the parent
    // while m_window still owned it.
    m_window->setParent(nullptr, m_window->windowFlags());
    if (result == 1 && _didEndSelector)
        _didEndSelector(*this);
}
