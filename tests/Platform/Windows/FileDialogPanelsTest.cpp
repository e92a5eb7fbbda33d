/*
 * Runs a save panel and answers it from inside its own blocking call. A zero-delay timer, queued
 * beforehand, finds the open dialog, records its state in local flags, ticks the box and accepts.
 * The flags, the returned path and the accessory view are checked once the call has returned.
 */
#include "Platform/Windows/FileDialogPanels.h"

#include "PrintTo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QFileDialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The accessory view is in the panel while it runs, below its file chooser, and back in its own
// window, hidden as before, afterwards; a name without the required type gets it.
TEST(FileDialogPanels, TheAccessoryViewIsLentToTheSavePanel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* accessory = new QWidget(&owner);
    auto* box = new QCheckBox(u"Direct"_s, accessory);
    layout->addWidget(accessory);
    accessory->hide();
    owner.show();

    Platform::SavePanelRequest request;
    request.directory = dir.path();
    request.fileName = u"Untitled"_s;
    request.fileTypes = QStringList{u"app"_s};
    request.accessoryView = accessory;
    request.asSheet = true;
    bool inPanel = false;
    bool modal = false;
    // Must be queued before runSavePanel, which returns only after the dialog closes; the dialog's
    // event loop then runs it.
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // A widget is visible only if its ancestors are too, so the view must have been shown
        // again after hide().
        inPanel = accessory->window() == dialog && accessory->isVisible() && box->isVisible();
        modal = dialog->windowModality() == Qt::WindowModal;
        box->click();
        // QFileDialog::accept is a protected slot, hence the call by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Platform::FileDialogPanels panels;
    const std::optional<QString> chosen = panels.runSavePanel(request, &owner);
    EXPECT_TRUE(inPanel);
    EXPECT_TRUE(modal);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.path() + u"/Untitled.app"_s);
    EXPECT_EQ(accessory->parentWidget(), &owner);
    // isHidden() reads the view's own hidden state, whereas !isVisible() would also hold under a
    // hidden parent.
    EXPECT_TRUE(accessory->isHidden());
    EXPECT_TRUE(box->isChecked()) << "what the user ticked stays";
}

} // namespace
