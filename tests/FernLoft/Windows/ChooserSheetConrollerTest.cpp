/*
 * Drives the one shared chooser sheet through its widgets and compares the lists it holds in
 * memory with what reaches user defaults. A typical test seeds the HTTP list with storeList, opens
 * the sheet with show, acts by button, key or model call, and then reads destinationsByHttp and
 * storedNames. Seeding has to come before show, because the sheet takes its list over when it
 * opens. Adding and editing are expected to save at once, while deletions and moves reach the
 * store with OK. The AppleTalk tests feed a data file to worker threads and run the event loop
 * until the results arrive.
 */
#include "FernLoft/Windows/ChooserSheetConroller.h"

#include "DestinationWindowsTestSupport.h"
#include "ManualClock.h"
#include "Platform/Clock.h"
#include "PrintTo.h"
#include "WexcombeDataFile.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistArray;

namespace {

// In an HTTP entry the zone carries the server address, such as "host-a:8080", and the object
// carries the printer's name on that server. The tests rely on this when they compare the address
// caption or the stored nbpZone.
DestinationInfo destination(const QString& name, const QString& zone, const QString& object)
{
    DestinationInfo info;
    info.setHttpDestinationName(name);
    info.setNbpZone(zone);
    info.setNbpType(u"http"_s);
    info.setNbpObject(object);
    return info;
}

// Keeps the list's order, so comparing its result checks positions as well as membership.
QStringList namesOf(const QList<DestinationInfo>& list)
{
    QStringList names;
    for (const DestinationInfo& info : list)
        names << info.objectNameForDisplay();
    return names;
}

class ChooserSheetConrollerTest : public DestinationWindowTest {
protected:
    void SetUp() override
    {
        // The base class must run first: it deletes the defaults file, and a list stored before
        // that would be lost.
        DestinationWindowTest::SetUp();
        m_owner = std::make_unique<QWidget>();
        m_owner->show();
        // The shared sheet keeps its HTTP list when nothing is stored; each test starts empty.
        storeList({});
    }

    void TearDown() override
    {
        if (chooser().window()->isVisible())
            chooser().window()->done(0);
        // A test may have installed a clock that lives on its own stack, so the shared pointer is
        // cleared before the base class runs the event loop again.
        Platform::Clock::setShared(nullptr);
        DestinationWindowTest::TearDown();
        // The sheet was shown with this widget as its parent, so the widget goes last, after the
        // sheet is closed and the workers have ended.
        m_owner.reset();
    }

    static ChooserSheetConroller& chooser() { return ChooserSheetConroller::sharedInstance(); }
    // A missing widget records a failure but still returns null, since a fatal gtest assertion
    // cannot be used in a function that returns a value. Callers dereference the result directly,
    // so a renamed widget ends in a crash right after the message.
    template <typename T> static T* find(const char* name)
    {
        T* widget = chooser().window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QTableView* list(const char* name = "_dstListView") { return find<QTableView>(name); }

    static void storeList(const QList<DestinationInfo>& list)
    {
        AppPreference::sharedInstance().saveDestinationInfoList(list, u"destinations_http"_s);
    }
    // Resets the shared defaults object before reading, so that the check looks at a newly
    // obtained one and not at the one the sheet wrote through.
    static PlistArray stored(const char* key)
    {
        Platform::UserDefaults::resetStandardUserDefaults();
        return Platform::UserDefaults::standardUserDefaults().arrayForKey(QString::fromLatin1(key));
    }
    static QStringList storedNames()
    {
        QStringList names;
        for (const Platform::PlistValue& value : stored("destinations_http"))
            names << value.toDict().value(u"paramName"_s).toString();
        return names;
    }

    // Returns while the sheet is still open, so the test itself presses the buttons afterwards.
    // The callback counts endings through OK; the tests expect Cancel to leave the count alone.
    void show()
    {
        chooser().showSheet(m_owner.get(), [this] { ++m_endCalls; });
    }

    // Replaces the selection with exactly these rows; an empty list leaves nothing selected. The
    // current index does not move, so a test that depends on it has to set it separately.
    static void select(std::initializer_list<int> rows, const char* name = "_dstListView")
    {
        QItemSelectionModel* selection = list(name)->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(list(name)->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Adds a destination through the editor with the given settings.
    void addThroughEditor(const QString& name, const QString& password = {})
    {
        // addHttpNode blocks in the editor's modal run, so the steps are queued beforehand and
        // fire inside it. Capturing the parameters by reference works because addHttpNode does not
        // return until the editor has ended.
        QTimer::singleShot(0, qApp, [&] {
            // The login fields are usable only with the proxy on, so a password implies both
            // boxes. setChecked does not emit clicked, which is why the handler is called by hand.
            if (!password.isEmpty()) {
                EditorWindow::check("mIsUseProxy")->setChecked(true);
                EditorWindow::check("mIsUseAuthentication")->setChecked(true);
                HttpAuthWinController::sharedInstance().clickedUseProxy();
                // The simulator plays the proxy too, on its own port, while the server address
                // stays hostPort.
                EditorWindow::field("mProxyHost")->setText(m_sim.host());
                EditorWindow::field("mProxyPort")->setText(QString::number(m_sim.cgiPort()));
                EditorWindow::field("mUserName")->setText(u"alice"_s);
                EditorWindow::field("mPassword")->setText(password);
            } else {
                // Switched off explicitly, so that an add following one with a proxy does not
                // depend on what the editor starts with.
                EditorWindow::check("mIsUseProxy")->setChecked(false);
                HttpAuthWinController::sharedInstance().clickedUseProxy();
            }
            EditorWindow::fillAndOk(name, m_sim.hostPort());
        });
        chooser().addHttpNode();
    }

    std::unique_ptr<QWidget> m_owner;
    int m_endCalls = 0;
};

TEST_F(ChooserSheetConrollerTest, TheSheetStartsInHttpModeAndOkStoresBothLists)
{
    storeList({destination(u"A"_s, u"a"_s, u"p"_s)});
    show();
    find<QPushButton>("_cancelButton")->click();
    // With the key gone the next showing has nothing to load and must still hold A from the one
    // before.
    Platform::UserDefaults::standardUserDefaults().removeObjectForKey(u"destinations_http"_s);
    show();
    EXPECT_EQ(namesOf(chooser().destinationsByHttp()), QStringList{u"A"_s}) << "without a stored list, as it was left";
    // Called once before the test selects a row and once with row 0 selected; the list that OK
    // stores must then be empty.
    chooser().delFromDstList();
    select({0});
    chooser().delFromDstList();
    QComboBox* popup = find<QComboBox>("_protocolSelector");
    EXPECT_TRUE(chooser().isHttpMode());
    EXPECT_EQ(popup->count(), 1) << "no AppleTalk choice";
    EXPECT_EQ(popup->currentData().toInt(), 1);
    EXPECT_TRUE(chooser().window()->isVisible());
    EXPECT_EQ(chooser().window()->parentWidget(), m_owner.get());
    find<QPushButton>("_okButton")->click();
    EXPECT_FALSE(chooser().window()->isVisible());
    // The sheet was shown twice, but the first showing ended with Cancel, so one call is expected.
    EXPECT_EQ(m_endCalls, 1);
    // Presence and content are checked apart: the key has to exist and its array has to be empty,
    // which differs from the removed key above.
    EXPECT_TRUE(Platform::UserDefaults::standardUserDefaults().isStored(u"destinations_http"_s));
    EXPECT_TRUE(stored("destinations_http").empty());
    EXPECT_TRUE(Platform::UserDefaults::standardUserDefaults().isStored(u"destinations_pap"_s))
        << "the AppleTalk list is stored although it is empty";
}

TEST_F(ChooserSheetConrollerTest, AddSavesAtOnceWithThePasswordInTheCredentialStore)
{
    show();
    addThroughEditor(u"Office"_s, u"secret"_s);
    ASSERT_EQ(namesOf(chooser().destinationsByHttp()), QStringList{u"Office"_s}) << m_alerts.join(u'\n').toStdString();
    const PlistArray saved = stored("destinations_http");
    ASSERT_EQ(saved.size(), 1u);
    const Platform::PlistDict dictionary = saved.front().toDict();
    // No printer name was typed. "Sample" is what the simulator reports, so this shows that the
    // fetched printer was taken over into the entry.
    EXPECT_EQ(dictionary.value(u"nbpObject"_s).toString(), u"Sample"_s);
    EXPECT_EQ(dictionary.value(u"nbpZone"_s).toString(), m_sim.hostPort());
    EXPECT_EQ(dictionary.value(u"userName"_s).toString(), u"alice"_s);
    EXPECT_FALSE(dictionary.contains(u"password"_s)) << "no password in user defaults";
    // The dictionary check covers a single key; searching the raw file shows that the password was
    // not written under another one either.
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
    const DestinationInfo& added = chooser().destinationsByHttp().first();
    // The account name is derived from the destination and the list's key, so the lookup needs the
    // entry as it was added.
    EXPECT_EQ(Platform::CredentialStore::shared().password(
                  u"FernHarbour"_s, AppPreference::credentialAccount(added, u"destinations_http"_s)),
              std::optional<QString>(u"secret"_s));

    // The new display name passes the editor's own check, and this time there is no proxy or
    // login. Server address and printer still match the first entry, which is enough for the sheet
    // to refuse it.
    addThroughEditor(u"Other name"_s);
    EXPECT_EQ(namesOf(chooser().destinationsByHttp()), QStringList{u"Office"_s})
        << "the same printer of the same server is not added twice";

    find<QPushButton>("_cancelButton")->click();
    EXPECT_EQ(m_endCalls, 0);
    EXPECT_EQ(storedNames(), QStringList{u"Office"_s}) << "an add stays saved after Cancel";
}

TEST_F(ChooserSheetConrollerTest, EditChangesTheSelectedRowAndSavesAtOnce)
{
    // The first row points at the simulator so that the editor's fetch can succeed; both start
    // with the object "Old" to show which one was changed.
    storeList({destination(u"One"_s, m_sim.hostPort(), u"Old"_s), destination(u"Two"_s, u"srv"_s, u"Old"_s)});
    show();
    select({0, 1});
    // NoUpdate makes row 0 current while both rows stay selected, so the edit has to settle on one
    // of two.
    list()->selectionModel()->setCurrentIndex(list()->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    // No field is touched: pressing OK fetches the printers again, and that alone turns "Old" into
    // "Sample".
    QTimer::singleShot(0, qApp, [] { EditorWindow::button("_okButton")->click(); });
    chooser().editHttpNode();
    EXPECT_EQ(chooser().destinationsByHttp().at(0).nbpObject(), u"Sample"_s) << m_alerts.join(u'\n').toStdString();
    EXPECT_EQ(chooser().destinationsByHttp().at(1).nbpObject(), u"Old"_s);
    EXPECT_EQ(stored("destinations_http").front().toDict().value(u"nbpObject"_s).toString(), u"Sample"_s);
}

TEST_F(ChooserSheetConrollerTest, DeletionsAndMovesWaitForOk)
{
    storeList({destination(u"A"_s, u"a"_s, u"p"_s), destination(u"B"_s, u"b"_s, u"p"_s),
               destination(u"C"_s, u"c"_s, u"p"_s)});
    show();
    // Rows 0 and 2 are not adjacent. Taking out A moves C from 2 to 1, so a deletion that ignored
    // the shift would not leave just B.
    select({0, 2});
    EXPECT_TRUE(find<QPushButton>("_deleteButton")->isEnabled());
    find<QPushButton>("_deleteButton")->click();
    EXPECT_EQ(namesOf(chooser().destinationsByHttp()), QStringList{u"B"_s});
    find<QPushButton>("_cancelButton")->click();
    EXPECT_EQ(storedNames(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

    // Opening again reloads the stored list, which discards the deletion made before Cancel.
    show();
    EXPECT_EQ(namesOf(chooser().destinationsByHttp()), (QStringList{u"A"_s, u"B"_s, u"C"_s}))
        << "back at the next start";
    select({1});
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(namesOf(chooser().destinationsByHttp()), (QStringList{u"A"_s, u"C"_s}));
    find<QPushButton>("_okButton")->click();
    EXPECT_EQ(storedNames(), (QStringList{u"A"_s, u"C"_s}));
}

TEST_F(ChooserSheetConrollerTest, DragMovesOneRowBetweenRows)
{
    storeList({destination(u"A"_s, u"a"_s, u"p"_s), destination(u"B"_s, u"b"_s, u"p"_s),
               destination(u"C"_s, u"c"_s, u"p"_s)});
    show();
    QAbstractItemModel* model = list()->model();
    // mimeData hands over a new object that the caller owns. The temporary pointer lives until the
    // end of the full expression, long enough for the drop call that uses it.
    const auto drag = [&](int row) { return std::unique_ptr<QMimeData>(model->mimeData({model->index(row, 0)})); };
    // Without a selection the default index answers row -1, which matches none of the expected
    // rows.
    const auto selectedRow = [&] { return list()->selectionModel()->selectedRows().value(0, QModelIndex()).row(); };

    EXPECT_EQ(model->mimeData({model->index(0, 0), model->index(1, 0)}), nullptr) << "one row only";
    EXPECT_FALSE(model->canDropMimeData(drag(2).get(), Qt::MoveAction, -1, -1, model->index(0, 0)))
        << "a drop onto a row is refused";
    // Three rows have the insert positions 0 to 3, so 4 lies beyond the end.
    EXPECT_FALSE(model->canDropMimeData(drag(2).get(), Qt::MoveAction, 4, 0, {}));

    struct Case {
        int row;
        int dropRow;
        QStringList order;
        int selected;
    };
    // The drop row is an insert position counted before the dragged row is taken out, so a move
    // down lands one lower. The cases build on each other: the first turns A, B, C into C, A, B;
    // the second drags C from 0 to 3, and it ends at row 2 with the order A, B, C restored.
    // Reordering the cases would change the expected lists.
    const Case cases[] = {
        {2, 0, {u"C"_s, u"A"_s, u"B"_s}, 0}, // up to the top
        {0, 3, {u"A"_s, u"B"_s, u"C"_s}, 2}, // down to the end
        {1, 1, {u"A"_s, u"B"_s, u"C"_s}, 1}, // onto its own place
        {1, 2, {u"A"_s, u"B"_s, u"C"_s}, 1}, // just below itself
    };
    for (const Case& c : cases) {
        // The drop has to report success even where nothing moves, as with 1 to 1 and 1 to 2.
        ASSERT_TRUE(model->dropMimeData(drag(c.row).get(), Qt::MoveAction, c.dropRow, 0, {}));
        EXPECT_EQ(namesOf(chooser().destinationsByHttp()), c.order) << c.row << " to " << c.dropRow;
        EXPECT_EQ(selectedRow(), c.selected) << c.row << " to " << c.dropRow;
    }
    find<QPushButton>("_cancelButton")->click();
    EXPECT_EQ(storedNames(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

TEST_F(ChooserSheetConrollerTest, TypingSelectsByTheCollectedText)
{
    storeList({destination(u"Alpha"_s, u"a"_s, u"p"_s), destination(u"Beta"_s, u"b"_s, u"p"_s),
               destination(u"Bravo"_s, u"c"_s, u"p"_s)});
    // The clock stands still unless advanced, so a slow machine cannot stretch the pause between
    // two keys. It has to be installed before the sheet opens and typing starts.
    Platform::ManualClock clock;
    Platform::Clock::setShared(&clock);
    show();
    const auto selectedName = [] {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data().toString() : QString();
    };
    // "b" alone would also fit Beta; reaching Bravo shows that both letters were collected, and
    // that case does not matter.
    QTest::keyClicks(list(), u"br"_s);
    EXPECT_TRUE(selectedName().isEmpty()) << "nothing before the delay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedName() == u"Bravo"_s; }, 2'000));

    // Without a new start the text would become "brA", which still fits Bravo, so selecting Alpha
    // shows that the old letters were dropped.
    clock.advanceMs(1'500);
    QTest::keyClicks(list(), u"A"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedName() == u"Alpha"_s; }, 2'000))
        << "a pause of more than a second starts a new text";
}

TEST_F(ChooserSheetConrollerTest, SelectionDrivesTheButtonsAndTheAddressCaption)
{
    storeList({destination(u"A"_s, u"host-a:8080"_s, u"p"_s), destination(u"B"_s, u"b"_s, u"p"_s)});
    show();
    QLabel* address = find<QLabel>("_httpAddressCaption");
    select({});
    EXPECT_FALSE(find<QPushButton>("_editHttpSettingButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("_deleteButton")->isEnabled());
    select({0});
    EXPECT_EQ(address->text(), u"host-a:8080"_s);
    EXPECT_TRUE(find<QPushButton>("_editHttpSettingButton")->isEnabled());
    // Two rows have no single address to show, so the caption is cleared, while deleting several
    // rows at once stays possible.
    select({0, 1});
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_TRUE(find<QPushButton>("_deleteButton")->isEnabled());

    // The actions carry nothing but an object name, so that is what validateMenuItem has to tell
    // them apart by.
    QAction deleteItem;
    deleteItem.setObjectName(u"delete:"_s);
    QAction selectAll;
    selectAll.setObjectName(u"selectAll:"_s);
    QAction selectProtocol;
    selectProtocol.setObjectName(u"selectProtocol:"_s);
    list()->setFocus();
    EXPECT_TRUE(chooser().validateMenuItem(&deleteItem));
    EXPECT_TRUE(chooser().validateMenuItem(&selectAll));
    select({});
    EXPECT_FALSE(chooser().validateMenuItem(&deleteItem)) << "nothing selected";
    find<QPushButton>("_okButton")->setFocus();
    EXPECT_FALSE(chooser().validateMenuItem(&selectAll));
    EXPECT_TRUE(chooser().validateMenuItem(&selectProtocol));
}

// The data file lives in a temporary directory owned by the fixture. It is removed after TearDown,
// when the worker threads have already ended.
class ChooserAppleTalkTest : public ChooserSheetConrollerTest {
protected:
    void writeData(const QByteArray& text) { writeWexcombeData(m_dir, text); }
    QTemporaryDir m_dir;
};

TEST_F(ChooserAppleTalkTest, AZoneSearchFillsTheFoundPrintersThroughTheTimer)
{
    // Zone B holds a printer that must not turn up in a search of Zone A. The delay keeps the
    // search running long enough for OK to be pressed in the middle of it.
    writeData("myzone Zone A\n"
              "printer Zone A\thttp\tFirst\t3\t1\tfirst.example\n"
              "printer Zone A\thttp\tSecond\t3\t2\n"
              "printer Zone B\thttp\tThird\t4\t0\n"
              "delay-ms 300\n");
    show();
    // The selector offers HTTP only, so the switch to AppleTalk is made by calling the handler
    // directly.
    chooser().selectProtocol(nullptr);
    EXPECT_FALSE(chooser().isHttpMode());
    EXPECT_TRUE(find<QWidget>("_appleTalkView")->isVisibleTo(chooser().window()));
    chooser()._setZones({u"Zone A"_s, u"Zone B"_s});
    // The index refers to the zones set just before, so 0 means Zone A.
    chooser()._startZoneSearch(0);
    ASSERT_EQ(ChooserSheetConroller::runningThreads(), 1);
    find<QPushButton>("_okButton")->click();
    EXPECT_TRUE(chooser().window()->isVisible()) << "OK waits for the zone search";

    // The worker's result is picked up by a timer on this thread, so the event loop has to run for
    // the nodes to appear.
    ASSERT_TRUE(QTest::qWaitFor([] { return chooser().nodes().size() == 2; }, 5'000)) << "the timer took the result";
    QStringList objects;
    for (const DestinationInfo& node : chooser().nodes())
        objects << node.nbpObject();
    EXPECT_EQ(objects, (QStringList{u"First"_s, u"Second"_s}));
    EXPECT_EQ(chooser().nodes().at(1).nbpZone(), u"Zone A"_s);
    EXPECT_EQ(list("_objectListView")->model()->rowCount(), 2);

    select({0, 1}, "_objectListView");
    EXPECT_TRUE(find<QPushButton>("_addButton")->isEnabled());
    chooser().addToDstList();
    ASSERT_TRUE(QTest::qWaitFor([] { return ChooserSheetConroller::runningThreads() == 0; }, 5'000));
    // An ended thread has not yet delivered its result; the queued events must be handled before
    // the list is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser().destinationsByAt().size(), 2);
    // The same two rows are still selected, so both are offered a second time and the count has to
    // stay at two.
    chooser().addToDstList();
    ASSERT_TRUE(QTest::qWaitFor([] { return ChooserSheetConroller::runningThreads() == 0; }, 5'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser().destinationsByAt().size(), 2) << "found printers already in the list are not added again";

    find<QPushButton>("_okButton")->click();
    EXPECT_FALSE(chooser().window()->isVisible());
    EXPECT_EQ(stored("destinations_pap").size(), 2u);
}

TEST_F(ChooserAppleTalkTest, TheHostNameQueryAnswersItsWords)
{
    writeData("printer Zone A\tLaserWriter\tFirst\t3\t1\tfirst.example\n");
    DestinationInfo node;
    node.setNbpObject(u"First"_s);
    node.setNbpType(u"LaserWriter"_s);
    node.setNbpZone(u"Zone A"_s);
    // get blocks this thread, so the query has to finish without the help of its event loop.
    // Waiting here also keeps the captured node valid.
    const auto words =
        std::async(std::launch::async, [&] { return ChooserSheetConroller::_getHostNameForNode(node); }).get();
    // The last three columns of the data line, 3, 1 and first.example, come back as words with the
    // host name first. An unknown object gives an empty optional instead.
    EXPECT_EQ(words, std::optional<QString>(u"hostName=first.example iotType=3 iotSubType=1"_s));
    node.setNbpObject(u"Nobody"_s);
    EXPECT_FALSE(
        std::async(std::launch::async, [&] { return ChooserSheetConroller::_getHostNameForNode(node); }).get());
}

} // namespace
