/*
 * Turns a panel request into a QFileDialog on the stack, runs it to its end and returns the chosen
 * paths. Both panels set mode and filters first and then share runDialog, which answers nullopt
 * for a cancelled or empty choice. The save panel also lends its accessory view to the dialog, and
 * that loan must end before the dialog is destroyed.
 */
#include "Platform/Windows/FileDialogPanels.h"

#include "Platform/RunLoop.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

void setFileTypes(QFileDialog& dialog, const QStringList& fileTypes)
{
    if (fileTypes.isEmpty())
        return;
    QStringList patterns;
    // The types share one filter: "png" and "jpg" become "*.png *.jpg".
    for (const QString& type : fileTypes)
        patterns << u"*."_s + type;
    dialog.setNameFilter(patterns.join(u' '));
}

QFileDialog::FileMode fileModeFor(const OpenPanelRequest& request)
{
    // Folders are offered only when files are not; multiple selection then has no effect.
    if (request.canChooseDirectories && !request.canChooseFiles)
        return QFileDialog::Directory;
    return request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
}

// Runs the dialog in a modal session; the chosen paths, or nullopt when cancelled.
std::optional<QStringList> runDialog(QFileDialog& dialog)
{
    Modal::Session session;
    // An accepted dialog with no path counts as cancelled, so runSavePanel can take first()
    // unchecked.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

// Lends a view to the dialog below its file chooser, and gives it back to its parent, hidden
// or shown as it was, when the dialog ends.
class LentView {
public:
    LentView(QFileDialog& dialog, QWidget* view) : m_view(view)
    {
        if (!view)
            return;
        m_parent = view->parentWidget();
        // The view's own state is kept; isVisible() would also be false under a hidden parent.
        m_wasHidden = view->isHidden();
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        if (grid)
            grid->addWidget(view, grid->rowCount(), 0, 1, grid->columnCount());
        else
            view->setParent(&dialog);
        view->show();
    }
    ~LentView()
    {
        if (!m_view)
            return;
        // Reparenting hides the widget, so its state is restored afterwards.
        m_view->setParent(m_parent);
        m_view->setHidden(m_wasHidden);
    }
    LentView(const LentView&) = delete;
    LentView& operator=(const LentView&) = delete;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_parent;
    bool m_wasHidden = true;
};

} // namespace

std::optional<QStringList> FileDialogPanels::runOpenPanel(const OpenPanelRequest& request, QWidget* parent)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(fileModeFor(request));
    setFileTypes(dialog, request.fileTypes);
    return runDialog(dialog);
}

std::optional<QString> FileDialogPanels::runSavePanel(const SavePanelRequest& request, QWidget* parent)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.asSheet)
        dialog.setWindowModality(Qt::WindowModal);
    // A native dialog has no Qt layout to take the view, so this precedes the loan.
    if (request.accessoryView)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Declared after dialog, hence destroyed first: the view leaves before the dialog deletes its
    // children.
    const LentView lent(dialog, request.accessoryView);
    setFileTypes(dialog, request.fileTypes);
    if (!request.fileTypes.isEmpty())
        dialog.setDefaultSuffix(request.fileTypes.first());
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    const std::optional<QStringList> chosen = runDialog(dialog);
    if (!chosen)
        return std::nullopt;
    return chosen->first();
}

} // namespace Platform
