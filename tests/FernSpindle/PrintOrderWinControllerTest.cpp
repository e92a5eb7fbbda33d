// The launcher's print-order window: it runs beside the main window, lists the given paths last
// first, keeps the rows of the last OK for Cancel, and takes OK with any number of rows.
#include "Common/Windows/PrintOrderWinController.h"

#include "Platform/Bundle.h"
#include "Platform/Panels.h"
#include "PrintTo.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LauncherPrintOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_LAUNCHER_BUNDLE));
        // The files are keyed by their first letter: "A" finds the full path of A.pdf. A new file
        // needs a letter of its own, or it would replace an entry.
        for (const char* name : {"A.pdf", "B.ps", "C.tif", "D.jpg"}) {
            QFile file(m_root.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
            m_path.insert(QString::fromLatin1(name).left(1), file.fileName());
        }
    }

    void TearDown() override
    {
        // The callback given to modalWindow captures this fixture, so a window left open by a
        // failed test has to be closed before the fixture is destroyed.
        if (controller().window()->isVisible())
            controller().clickedCancel();
        // The responder of the Add test captures the fixture as well and must not outlive it.
        Platform::Panels::clearResponders();
    }

    static PrintOrderWinController& controller() { return PrintOrderWinController::sharedInstance(); }
    static QTableView* table() { return controller().window()->findChild<QTableView*>(u"_orderTable"_s); }
    static QPushButton* button(const char* name)
    {
        return controller().window()->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The paths of the letters, in the given order.
    QStringList paths(const QString& letters) const
    {
        QStringList list;
        for (const QChar letter : letters)
            list << m_path.value(letter);
        return list;
    }
    // The letters of the paths, in their order.
    static QString letters(const std::optional<QStringList>& list)
    {
        QString text;
        // No list at all and an empty list both give an empty text here; a test that must tell
        // them apart compares editedFilePathArray() itself.
        for (const QString& path : list.value_or(QStringList()))
            text += QFileInfo(path).fileName().left(1);
        return text;
    }
    static QString rows() { return letters(controller().editedFilePathArray()); }

    // Shows the window as the launcher does for a drop: the current list, then the new paths.
    void showForDrop(const QString& dropped)
    {
        // The window reverses what it is given, so the old rows turn round at each showing: rows
        // BA plus C are passed as BAC and listed as CAB.
        QStringList list = controller().editedFilePathArray().value_or(QStringList());
        list << paths(dropped);
        // The call returns while the window is still open; the result arrives later through the
        // callback, 1 for OK and 0 for Cancel.
        controller().modalWindow(
            nullptr, [this](int result) { m_results << result; }, list);
    }

    static void select(std::initializer_list<int> selected)
    {
        QItemSelectionModel* selection = table()->selectionModel();
        selection->clearSelection();
        // Select without Clear adds to the selection, so several rows can be picked; the clearing
        // above makes an empty list mean no selection.
        for (int row : selected)
            selection->select(table()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QTemporaryDir m_root;
    QHash<QString, QString> m_path;
    QList<int> m_results;
};

TEST_F(LauncherPrintOrderTest, EachShowingListsThePathsLastFirstAndReturnsAtOnce)
{
    showForDrop(u"AB"_s);
    EXPECT_TRUE(controller().window()->isVisible()) << "shown, and the call has returned";
    EXPECT_FALSE(controller().window()->isModal());
    EXPECT_EQ(rows(), u"BA"_s);
    button("_okButton")->click();
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_EQ(rows(), u"BA"_s);

    showForDrop(u"C"_s);
    EXPECT_EQ(rows(), u"CAB"_s) << "the earlier list and the new path, reversed";
    button("_okButton")->click();
    EXPECT_EQ(rows(), u"CAB"_s);

    showForDrop(u"D"_s);
    // CAB and D are passed as CABD and shown as DBAC, which Cancel then has to discard.
    EXPECT_EQ(rows(), u"DBAC"_s);
    button("_cancelButton")->click();
    EXPECT_EQ(rows(), u"CAB"_s) << "Cancel goes back to the rows of the last OK";
    EXPECT_EQ(m_results, (QList<int>{1, 1, 0}));
}

TEST_F(LauncherPrintOrderTest, CancelBeforeAnyOkLeavesNoRows)
{
    showForDrop(u"AB"_s);
    button("_cancelButton")->click();
    EXPECT_EQ(rows(), QString());
    showForDrop(u"C"_s);
    EXPECT_EQ(rows(), u"C"_s) << "only the newly given paths";
}

TEST_F(LauncherPrintOrderTest, OkTakesAnEmptiedList)
{
    showForDrop(u"AB"_s);
    // click() does nothing on a disabled button, so the enabled state is checked before the click
    // is relied on.
    EXPECT_TRUE(button("_okButton")->isEnabled());
    select({0, 1});
    button("_deleteButton")->click();
    EXPECT_TRUE(button("_okButton")->isEnabled()) << "OK stays available without rows";
    button("_okButton")->click();
    EXPECT_EQ(m_results, QList<int>{1});
    // The comparison needs a list that is present but empty; a missing list would not equal
    // QStringList().
    EXPECT_EQ(controller().editedFilePathArray(), QStringList());
}

TEST_F(LauncherPrintOrderTest, AddAppendsTheChosenFilesLastFirst)
{
    // The responder answers in place of the open panel with C and D. Only the added files are
    // reversed, so DC follows the existing rows BA.
    Platform::Panels::setOpenResponder([this](const Platform::OpenPanelRequest&) { return paths(u"CD"_s); });
    showForDrop(u"AB"_s);
    button("_addButton")->click();
    EXPECT_EQ(rows(), u"BADC"_s);
}

TEST_F(LauncherPrintOrderTest, ButtonsFollowTheSelection)
{
    showForDrop(u"ABC"_s);
    // The rows are C, B and A at 0 to 2. Moving needs exactly one selected row with a neighbour on
    // that side, while deleting needs at least one row.
    struct Case {
        const char* name;
        std::initializer_list<int> selected;
        bool up, down, remove;
    } const cases[] = {
        {"nothing selected", {}, false, false, false}, {"first row", {0}, false, true, true},
        {"middle row", {1}, true, true, true},         {"last row", {2}, true, false, true},
        {"two rows", {0, 1}, false, false, true},
    };
    for (const Case& c : cases) {
        select(c.selected);
        EXPECT_EQ(button("_upButton")->isEnabled(), c.up) << c.name;
        EXPECT_EQ(button("_downButton")->isEnabled(), c.down) << c.name;
        EXPECT_EQ(button("_deleteButton")->isEnabled(), c.remove) << c.name;
        EXPECT_TRUE(button("_addButton")->isEnabled()) << c.name;
        EXPECT_TRUE(button("_okButton")->isEnabled()) << c.name;
    }
}

} // namespace
