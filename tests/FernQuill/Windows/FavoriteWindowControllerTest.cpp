/*
 * Drives the favorites sheet through its real widgets, with mouse clicks, key presses and text put
 * in its fields, and compares the result with the files on disk. A fake pane host supplies the
 * current and default settings, and responders stand in for alerts and file panels, so nothing
 * waits for a person. The rule behind most tests is that edits, deletions and imports live in the
 * sheet's rows until OK; Cancel leaves the folder as it was. Helpers find widgets by object name
 * and rows by favorite name.
 */
#include "FernQuill/Windows/FavoriteWindowController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Platform/Panels.h"
#include "RunFixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The favorites manager on the Sample product, over a favorites folder holding a, b and c and a
// folder elsewhere for imports and exports; alerts are answered and recorded.
class FavoriteWindowControllerTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the host is moved into OptionPaneHost, so that the fixture
    // can still reach the fake. The alert responder reads m_answer at the time of each alert,
    // which lets a test change the answer between clicks.
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_outside.isValid());
        auto host = std::make_unique<FakePaneHost>();
        m_host = host.get();
        m_host->shown = PlistDict{{u"Copies"_s, PlistValue(u"3"_s)}};
        m_host->defaults = PlistDict{{u"Copies"_s, PlistValue(u"1"_s)}, {u"Duplex"_s, PlistValue(u"False"_s)}};
        OptionPaneHost::setShared(std::move(host));
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            m_alerts.push_back(request);
            return m_answer;
        });
        m_folder = AppPreference::sharedInstance().favoriteFolderPathArray(true).value(0);
        ASSERT_FALSE(m_folder.isEmpty());
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            ASSERT_TRUE(write(favoritePath(name), u"comment "_s + name));
    }
    // Ends the fake host's time as the shared one; m_host must not be used after this.
    void TearDown() override { OptionPaneHost::setShared(nullptr); }

    // The favorites written here all have the same options, so a test tells them apart by name and
    // comment.
    static bool write(const QString& path, const QString& comment)
    {
        FavoriteFile file;
        file.setComment(comment);
        file.setOptions(PlistDict{{u"Copies"_s, PlistValue(u"2"_s)}});
        return file.writeToFile(path);
    }
    QString favoritePath(const QString& name) const { return FavoriteFile::pathWithName(name, m_folder); }
    QString outsidePath(const QString& name) const { return FavoriteFile::pathWithName(name, m_outside.path()); }
    static QString commentOf(const QString& path)
    {
        return FavoriteFile::favoriteFileWithContentsOfFile(path).comment();
    }
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList favoriteNames() const
    {
        QStringList names;
        for (const QString& path : AppPreference::sharedInstance().arrayForFavoritePath())
            names << FavoriteFile::nameWithPath(path);
        // Sorted, so that comparisons do not depend on the order in which the folder is listed.
        names.sort();
        return names;
    }

    static FavoriteWindowController& controller() { return FavoriteWindowController::sharedInstance(); }
    template <typename T> static T* child(const QString& name) { return controller().window()->findChild<T*>(name); }
    static QTableWidget* list() { return child<QTableWidget>(u"_favoriteListView"_s); }
    static QLineEdit* nameField() { return child<QLineEdit>(u"_nameEditField"_s); }
    static QLineEdit* commentField() { return child<QLineEdit>(u"_commentEditField"_s); }
    static void click(const QString& button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    // Waits until the window is on screen, because the tests go on to send it mouse events. The
    // callback counts how often the sheet reports its end: the tests expect 1 after OK and still 0
    // after Cancel.
    void open(const QString& profilePath = QString())
    {
        controller().showSheet(nullptr, profilePath, [this](FavoriteWindowController&) { ++m_didEnd; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller().window()));
    }
    // Gives the index in the controller's rows, which is also the table's row number, or -1 when
    // no row has the name. The names are the current ones, so a renamed row is found under its new
    // name.
    int rowNamed(const QString& name) const
    {
        for (int row = 0; row < controller().numberOfRows(); ++row) {
            if (controller().rows().at(row).name() == name)
                return row;
        }
        return -1;
    }
    // A mouse click on the row, as the user changes the selection.
    static void clickRow(int row)
    {
        QTableWidget* table = list();
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        // visualRect gives coordinates of the viewport, and an item view receives its mouse events
        // there, so the click is sent to the viewport and not to the table.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void selectNamed(const QString& name) { clickRow(rowNamed(name)); }
    // Selects the row and edits its fields (a null text leaves the field).
    void edit(const QString& row, const QString& name, const QString& comment = QString())
    {
        // Selecting comes first because the fields belong to the selected row. The new text is
        // then left pending in the fields; the next click on another row or a button makes the
        // sheet take it or refuse it.
        selectNamed(row);
        if (!name.isNull())
            nameField()->setText(name);
        if (!comment.isNull())
            commentField()->setText(comment);
    }
    QStringList alertTexts() const
    {
        QStringList texts;
        for (const Platform::AlertRequest& request : m_alerts)
            texts << request.informativeText;
        return texts;
    }
    // Goes through the same localized string as the sheet, so the comparison holds in whatever
    // language the tests run.
    static QString clashText(const QString& name)
    {
        return BSLocalizedString(u"There is same favorite name"_s).replace(u"%@"_s, name);
    }

    FakePaneHost* m_host = nullptr;
    QString m_folder;
    QTemporaryDir m_outside;
    std::vector<Platform::AlertRequest> m_alerts;
    // The first button is OK in the delete question, so alerts are confirmed unless a test sets
    // another answer.
    int m_answer = Platform::NSAlertFirstButtonReturn;
    int m_didEnd = 0;
};

TEST_F(FavoriteWindowControllerTest, RowsBeginWithTheCurrentAndTheDefaultSettings)
{
    open();
    // Two fixed rows, the current and the default settings, and the three favorites a, b and c.
    ASSERT_EQ(controller().numberOfRows(), 5);
    EXPECT_EQ(list()->item(0, 0)->text(), u"<Current Setting>"_s);
    EXPECT_EQ(list()->item(1, 0)->text(), u"Default"_s);
    EXPECT_EQ(list()->item(rowNamed(u"b"_s), 1)->text(), u"comment b"_s);
    struct Case {
        int row;
        bool editable;
    } cases[] = {{0, false}, {1, false}, {rowNamed(u"a"_s), true}};
    // Row 0 shows only the host's snapshot, with Copies alone: one tree item and no Duplex. Row 1
    // shows both defaults, so two items. Favorite "a" stores only Copies, and its Duplex of
    // "False" comes from the defaults beneath it. The two fixed rows cannot be edited, deleted or
    // exported.
    for (const Case& c : cases) {
        clickRow(c.row);
        for (const QString& part :
             {u"_nameEditField"_s, u"_commentEditField"_s, u"_deleteButton"_s, u"_exportButton"_s})
            EXPECT_EQ(child<QWidget>(part)->isEnabled(), c.editable) << c.row << " " << part.toStdString();
        EXPECT_EQ(controller().shownSettings().value(u"Duplex"_s).toString(), c.row == 0 ? QString() : u"False"_s)
            << "the snapshot stands alone; a favorite lies over the defaults";
        if (c.row < 2) {
            EXPECT_EQ(child<QTreeWidget>(u"_treeView"_s)->topLevelItemCount(), c.row == 0 ? 1 : 2);
        }
    }
    EXPECT_EQ(nameField()->text(), u"a"_s);
    EXPECT_EQ(commentField()->text(), u"comment a"_s);
    EXPECT_FALSE(list()->item(rowNamed(u"a"_s), 0)->icon().isNull());
}

// In the second case a to x is valid by itself and is accepted when row c is clicked; the clash
// arises only when c takes the same name. Each refusal leaves the sheet open with one alert, and
// Cancel then drops the renames, so the next case starts from the same three files.
TEST_F(FavoriteWindowControllerTest, NamesThatWouldReplaceAFavoriteAreRefused)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> renames;
        QString refusedText;
    } cases[] = {
        {"a name of the same folder", {{u"a"_s, u"b"_s}}, clashText(u"b"_s)},
        {"a and c both to x", {{u"a"_s, u"x"_s}, {u"c"_s, u"x"_s}}, clashText(u"x"_s)},
        {"a refused name", {{u"a"_s, u".hidden"_s}}, BSLocalizedString(u"Invalid favorite name"_s)},
    };
    for (const Case& c : cases) {
        m_alerts.clear();
        open();
        for (const auto& [from, to] : c.renames)
            edit(from, to);
        click(u"_okButton"_s);
        EXPECT_TRUE(controller().window()->isVisible()) << c.name;
        EXPECT_EQ(alertTexts(), QStringList{c.refusedText}) << c.name;
        click(u"_cancelButton"_s);
        EXPECT_EQ(favoriteNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s})) << c.name;
    }
    EXPECT_EQ(m_didEnd, 0);
}

// Row "a" holds the taken name "b", so the click on "c" is refused and the selection stays on "a".
// Once the field holds the free name "q", the same click goes through and the row keeps the name.
TEST_F(FavoriteWindowControllerTest, AnInvalidRowRefusesAClickOnAnotherRow)
{
    open();
    edit(u"a"_s, u"b"_s);
    clickRow(rowNamed(u"c"_s));
    EXPECT_EQ(list()->currentRow(), rowNamed(u"a"_s));
    EXPECT_EQ(alertTexts(), QStringList{clashText(u"b"_s)});
    nameField()->setText(u"q"_s);
    clickRow(rowNamed(u"c"_s));
    EXPECT_EQ(nameField()->text(), u"c"_s);
    EXPECT_EQ(list()->item(rowNamed(u"q"_s), 0)->text(), u"q"_s) << "the valid edit is kept in its row";
}

// The second alert button is Cancel, so the first attempt leaves the row alone. After the
// confirmed one the row is gone and the selection moves to row 0, but the file is still there:
// deletions are carried out by OK, and this sheet is left with Cancel.
TEST_F(FavoriteWindowControllerTest, DeleteAsksFirstAndCancelKeepsEveryFile)
{
    open();
    selectNamed(u"b"_s);
    m_answer = Platform::NSAlertSecondButtonReturn;
    click(u"_deleteButton"_s);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].informativeText, u"Delete the favorite \u201cb\u201d?"_s);
    EXPECT_EQ(m_alerts[0].buttons, (QStringList{u"OK"_s, u"Cancel"_s}));
    EXPECT_NE(rowNamed(u"b"_s), -1);
    m_answer = Platform::NSAlertFirstButtonReturn;
    click(u"_deleteButton"_s);
    EXPECT_EQ(rowNamed(u"b"_s), -1);
    EXPECT_EQ(list()->currentRow(), 0);
    edit(u"a"_s, u"renamed"_s);
    click(u"_cancelButton"_s);
    EXPECT_TRUE(QFile::exists(favoritePath(u"b"_s)));
    EXPECT_EQ(favoriteNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(m_didEnd, 0);
}

TEST_F(FavoriteWindowControllerTest, OkCarriesOutRenameCommentDeleteAndImport)
{
    ASSERT_TRUE(write(outsidePath(u"d"_s), u"outside d"_s));
    const QByteArray outside = bytesOf(outsidePath(u"d"_s));
    // Kept to compare after OK: a rename without other edits has to leave the contents byte for
    // byte the same.
    const QByteArray a = bytesOf(favoritePath(u"a"_s));
    Platform::Panels::setOpenResponder([this](const Platform::OpenPanelRequest& request) {
        EXPECT_EQ(request.directory, m_folder);
        return std::optional<QStringList>{{outsidePath(u"d"_s)}};
    });
    open();
    edit(u"a"_s, u"renamed"_s);
    edit(u"b"_s, QString(), u"new comment"_s);
    selectNamed(u"c"_s);
    click(u"_deleteButton"_s);
    click(u"_importButton"_s);
    ASSERT_NE(rowNamed(u"d"_s), -1);
    EXPECT_EQ(favoriteNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s})) << "nothing changes before OK";
    // The delete question was recorded as an alert; clearing here means that the check for no
    // alerts below covers OK alone.
    m_alerts.clear();
    click(u"_okButton"_s);
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_EQ(m_didEnd, 1);
    EXPECT_EQ(favoriteNames(), (QStringList{u"b"_s, u"d"_s, u"renamed"_s}));
    EXPECT_EQ(bytesOf(favoritePath(u"renamed"_s)), a);
    EXPECT_EQ(commentOf(favoritePath(u"b"_s)), u"new comment"_s);
    EXPECT_EQ(bytesOf(favoritePath(u"d"_s)), outside) << "an unchanged import is copied as it is";
    EXPECT_EQ(bytesOf(outsidePath(u"d"_s)), outside);
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_EQ(controller().numberOfRows(), 0) << "the rows go with the sheet";
}

// The row is both renamed and given a comment before OK. Only "e" appears in the folder, with the
// new comment and no "d" beside it, and the file the import came from keeps its bytes.
TEST_F(FavoriteWindowControllerTest, AnEditedImportIsCopiedInUnderItsNewName)
{
    ASSERT_TRUE(write(outsidePath(u"d"_s), u"outside d"_s));
    const QByteArray outside = bytesOf(outsidePath(u"d"_s));
    Platform::Panels::setOpenResponder(
        [this](const Platform::OpenPanelRequest&) { return std::optional<QStringList>{{outsidePath(u"d"_s)}}; });
    open();
    click(u"_importButton"_s);
    edit(u"d"_s, u"e"_s, u"edited"_s);
    click(u"_okButton"_s);
    EXPECT_EQ(favoriteNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"e"_s}));
    EXPECT_EQ(commentOf(favoritePath(u"e"_s)), u"edited"_s);
    EXPECT_EQ(bytesOf(outsidePath(u"d"_s)), outside);
}

TEST_F(FavoriteWindowControllerTest, RefusedImportsAreShownAndAddNothing)
{
    QFile other(outsidePath(u"other"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("2\n99\n3\nComment=x\nCopies=1\t\t");
    // Closed before the import, so that the buffered bytes are on disk when the sheet reads them.
    other.close();
    QFile garbage(outsidePath(u"garbage"_s));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a favorite");
    garbage.close();
    ASSERT_TRUE(write(outsidePath(u"a"_s), u"another a"_s));
    // The contents are a proper favorite and only the name is refused. The path is put together by
    // hand to be sure of the leading dot.
    ASSERT_TRUE(write(m_outside.path() + u"/.dot.pfj"_s, u"dot"_s));
    const QString failText = BSLocalizedString(u"Fail to loading favorite file"_s);
    struct Case {
        QString path;
        QString text;
    } cases[] = {
        {outsidePath(u"garbage"_s), failText},
        {outsidePath(u"other"_s), failText},
        {outsidePath(u"a"_s), clashText(u"a"_s)},
        {m_outside.path() + u"/.dot.pfj"_s, BSLocalizedString(u"Invalid favorite name"_s)},
    };
    open();
    for (const Case& c : cases) {
        m_alerts.clear();
        // Set again for each case, since the responder holds a reference to the loop's current
        // case.
        Platform::Panels::setOpenResponder(
            [&c](const Platform::OpenPanelRequest&) { return std::optional<QStringList>{{c.path}}; });
        click(u"_importButton"_s);
        EXPECT_TRUE(m_alerts.empty()) << "the alert waits for the panel to go";
        // Runs the event loop once; the alert is queued there and does not come up during the
        // click itself.
        QTest::qWait(0);
        EXPECT_EQ(alertTexts(), QStringList{c.text}) << c.path.toStdString();
        EXPECT_EQ(controller().numberOfRows(), 5);
    }
}

TEST_F(FavoriteWindowControllerTest, ExportWritesTheShownCommentAndLeavesTheSource)
{
    const QByteArray source = bytesOf(favoritePath(u"a"_s));
    const QString target = outsidePath(u"exported"_s);
    Platform::Panels::setSaveResponder([this, &target](const Platform::SavePanelRequest& request) {
        EXPECT_EQ(request.directory, m_folder);
        EXPECT_EQ(request.fileName, u"a.pfj"_s);
        return std::optional<QString>(target);
    });
    open();
    edit(u"a"_s, QString(), u"exported comment"_s);
    // Going to "b" and back moves the comment from the field into the row and out again, so the
    // export has to work from the row's edited state. OK is never pressed, which is why the source
    // file must still have its old bytes.
    selectNamed(u"b"_s);
    selectNamed(u"a"_s);
    click(u"_exportButton"_s);
    EXPECT_EQ(commentOf(target), u"exported comment"_s);
    EXPECT_EQ(FavoriteFile::favoriteFileWithContentsOfFile(target).options(),
              FavoriteFile::favoriteFileWithContentsOfFile(favoritePath(u"a"_s)).options());
    EXPECT_EQ(bytesOf(favoritePath(u"a"_s)), source);
}

TEST_F(FavoriteWindowControllerTest, ReturnInTheNameFieldValidatesAndASecondReturnCloses)
{
    open();
    selectNamed(u"a"_s);
    nameField()->setFocus();
    // With the old name selected, typing replaces it: the field ends as "z" and not "az".
    nameField()->selectAll();
    QTest::keyClicks(nameField(), u"z"_s);
    QTest::keyClick(nameField(), Qt::Key_Return);
    EXPECT_TRUE(controller().window()->isVisible());
    EXPECT_EQ(list()->item(rowNamed(u"z"_s), 0)->text(), u"z"_s);
    EXPECT_EQ(m_didEnd, 0);
    // The first Return only took the new name into the row. With no edit left pending, the second
    // acts like OK: the sheet closes, its end is reported and the file is renamed.
    QTest::keyClick(nameField(), Qt::Key_Return);
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_EQ(m_didEnd, 1);
    EXPECT_EQ(favoriteNames(), (QStringList{u"b"_s, u"c"_s, u"z"_s}));
}

TEST_F(FavoriteWindowControllerTest, FailedChangesAreShownAndTheOthersCarriedOut)
{
    struct Case {
        const char* name;
        bool deleteIt;
    } cases[] = {{"a renamed file that vanished", false}, {"a deleted file that vanished", true}};
    for (const Case& c : cases) {
        m_alerts.clear();
        // The pass before removed this file, so it is written again before the sheet reads the
        // folder.
        ASSERT_TRUE(write(favoritePath(u"a"_s), u"comment a"_s));
        open();
        selectNamed(u"a"_s);
        if (c.deleteIt)
            click(u"_deleteButton"_s);
        else
            nameField()->setText(u"gone"_s);
        edit(u"b"_s, QString(), u"still done"_s);
        // Drops the delete question from the record, leaving the count of one below to the failure
        // alone.
        m_alerts.clear();
        // The file disappears after the sheet has listed it but before OK works on it, so the
        // rename or deletion has nothing to act on. The alert names the file by its old name, and
        // no file with the new name may appear.
        ASSERT_TRUE(QFile::remove(favoritePath(u"a"_s)));
        click(u"_okButton"_s);
        ASSERT_EQ(m_alerts.size(), 1u) << c.name;
        EXPECT_EQ(m_alerts[0].messageText, u"Error"_s);
        EXPECT_EQ(m_alerts[0].informativeText, u"The favorite \u201ca.pfj\u201d could not be updated."_s) << c.name;
        EXPECT_EQ(commentOf(favoritePath(u"b"_s)), u"still done"_s) << c.name;
        EXPECT_FALSE(QFile::exists(favoritePath(u"gone"_s))) << c.name;
    }
}

// The alert comes while the sheet is opening. Copies is still the "3" of the host's current
// settings, so a profile that cannot be found replaces nothing, and the sheet stays usable.
TEST_F(FavoriteWindowControllerTest, AMissingProfileIsShownAndTheSettingsStay)
{
    open(m_outside.path() + u"/missing.pfl"_s);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, u"File not found"_s);
    EXPECT_EQ(controller().shownSettings().value(u"Copies"_s).toString(), u"3"_s);
    EXPECT_TRUE(controller().window()->isVisible());
}

} // namespace
