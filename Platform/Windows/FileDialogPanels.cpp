#include "Platform/Windows/FileDialogPanels.h"

#include "Platform/RunLoop.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

void setFileTypes(QFileDialog& dialog, const QStringList& fileTypes)
{
    if (fileTypes.isEmpty())
        return;
    QStringList patterns;
    for (const QString& type : fileTypes)
        patterns << u"*."_s + type;
    dialog.setNameFilter(patterns.join(u' '));
}

QFileDialog::FileMode fileModeFor(const OpenPanelRequest& request)
{
    if (request.canChooseDirectories && !request.canChooseFiles)
        return QFileDialog::Directory;
    return request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
}

// Runs the dialog in a modal session; the chosen paths, or nullopt when cancelled.
std::optional<QStringList> runDialog(QFileDialog& dialog)
{
    Modal::Session session;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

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
