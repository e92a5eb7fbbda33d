// The launcher's chooser sheet: a list and a chosen row per product, the chosen destination's
// captions, and a chosen row that follows its destination when Add or Edit saves the list.
#include "FernLoft/Windows/ChooserSheetConroller.h"

#include "Common/PreferenceKeys.h"
#include "LauncherDestinationTest.h"
#include "PrintTo.h"

#include <QItemSelectionModel>
#include <QMimeData>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the shared chooser sheet through its own widgets, found by object name, and then compares
// the list, captions and stored defaults with what is expected. A test saves a product's list and
// row, opens the sheet for the product in m_code, and works its buttons. The two actions set by
// open stand in for the main window: one records the stored row at the moment it is told, the
// other counts how often the sheet ends. As the sheet is one shared instance, a case closes it
// before the next opens it.
DestinationInfo destination(const QString& name, const QString& zone, const QString& product, const QString& object)
{
    DestinationInfo info;
    info.setNbpType(u"http"_s);
    info.setHttpDestinationName(name);
    info.setNbpZone(zone);
    info.setNbpProduct(product);
    info.setNbpObject(object);
    return info;
}

class LauncherChooserTest : public LauncherDestinationTest, protected EditorWindow {
protected:
    static ChooserSheetConroller& chooser() { return ChooserSheetConroller::sharedInstance(); }
    // Reports a miss together with the name looked for, since a null pointer alone would not tell
    // which widget is absent.
    template <typename T> static T* sheetChild(const char* name)
    {
        T* widget = chooser().window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QTableView* list() { return sheetChild<QTableView>("_dstListView"); }
    static QString caption(const char* name) { return sheetChild<QLabel>(name)->text(); }
    static void press(const char* name) { sheetChild<QPushButton>(name)->click(); }

    static void store(const QString& code, const QList<DestinationInfo>& destinations)
    {
        AppPreference::sharedInstance().saveDestinationInfoList(destinations, PreferenceKeys::kDestinationsHttp + code);
    }
    static void storeRow(const QString& code, int row)
    {
        defaults().setObject(row, PreferenceKeys::kDestinationsHttpIndex + code);
    }
    static QVariant storedRow(const QString& code)
    {
        const QString key = PreferenceKeys::kDestinationsHttpIndex + code;
        // Keeps a row that was never stored apart from a stored row 0: the first gives an invalid
        // QVariant, the second QVariant(0).
        return defaults().isStored(key) ? QVariant(int(defaults().integerForKey(key))) : QVariant();
    }
    static QStringList storedNames(const QString& code)
    {
        QStringList names;
        const auto stored =
            AppPreference::sharedInstance().destinationInfoListForKey(PreferenceKeys::kDestinationsHttp + code);
        // A product without a saved list gives no names, the same as one whose list is empty.
        for (const DestinationInfo& info : stored.value_or(QList<DestinationInfo>()))
            names << info.httpDestinationName();
        return names;
    }
    static QStringList shownNames()
    {
        QStringList names;
        // Goes through the view's model, so it shows what the sheet displays, whether saved or
        // not.
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            names << list()->model()->index(row, 0).data().toString();
        return names;
    }
    static QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex& index : list()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }

    void open()
    {
        // The row is read back from the defaults inside the action. If the sheet told the main
        // window before storing, the old row would be recorded here.
        chooser().setNextButtonAction([this] { m_nextRows << ChooserSheetConroller::getSelectedDstListIndex(); });
        chooser().showSheet(nullptr, [this] { ++m_ends; });
    }
    // Drags the row to the gap before dropRow.
    static void drag(int row, int dropRow)
    {
        QAbstractItemModel* model = list()->model();
        // mimeData hands its result to the caller and dropMimeData does not take it over, so it is
        // owned here.
        const std::unique_ptr<QMimeData> data(model->mimeData({model->index(row, 0)}));
        // dropRow counts the gaps as they are before the move. With A, B and C, drag(1, 3) gives
        // A, C, B, and drag(2, 0) gives C, A, B.
        ASSERT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex()));
    }

public:
    // Adds a destination through the editor; the simulator offers one printer of the product.
    void add(const QString& name)
    {
        // Queued before the click, because the editor has to be filled in while the click is still
        // being handled.
        QTimer::singleShot(0, qApp, [this, name] { fillAndOk(name, m_sim.hostPort()); });
        press("_addHttpSettingButton");
    }
    void edit(int row)
    {
        // Edit works on the selected row, so the selection comes first. The queued click then
        // accepts the editor without changing a field.
        list()->selectRow(row);
        QTimer::singleShot(0, qApp, [] { button("_okButton")->click(); });
        press("_editHttpSettingButton");
    }

protected:
    QList<int> m_nextRows;
    int m_ends = 0;
};

TEST_F(LauncherChooserTest, EachProductShowsItsOwnListRowAndCaptions)
{
    store(u"00001"_s, {destination(u"Office"_s, u"z1"_s, u"00001"_s, u"Alpha"_s),
                       destination(u"Home"_s, u"z2"_s, u"00001"_s, u"Beta"_s)});
    storeRow(u"00001"_s, 1);
    store(u"00002"_s, {destination(u"Unchosen"_s, u"z5"_s, u"00002"_s, u"Epsilon"_s)});
    // A stored -1 means that nothing is chosen, so the list is shown without a selection and the
    // captions stay empty.
    storeRow(u"00002"_s, -1);
    store(u"00003"_s, {destination(u"Lab"_s, u"z3"_s, u"00003"_s, u"Gamma"_s)});
    // This code has no product name, so its row is selected and its address shown while the
    // product caption stays empty.
    store(u"00004"_s, {destination(u"Old"_s, u"z4"_s, u"00004"_s, u"Delta"_s)});
    storeRow(u"00004"_s, 0);
    store(u"00006"_s, {destination(u"Far"_s, u"z6"_s, u"00006"_s, u"Zeta"_s)});
    storeRow(u"00006"_s, 3);
    // Saved under the key without a product code; none of the products below may show this entry.
    store(QString(), {destination(u"Printing application's"_s, u"z0"_s, QString(), u"Other"_s)});
    struct Case {
        QString code;
        QStringList names;
        QList<int> selected;
        QString address, product, logical;
    } const cases[] = {
        {u"00001"_s, {u"Office"_s, u"Home"_s}, {1}, u"z2"_s, u"Vessary T10"_s, u"Beta"_s},
        {u"00002"_s, {u"Unchosen"_s}, {}, {}, {}, {}},
        // No stored row reads as row 0.
        {u"00003"_s, {u"Lab"_s}, {0}, u"z3"_s, u"Vessary T40"_s, u"Gamma"_s},
        {u"00004"_s, {u"Old"_s}, {0}, u"z4"_s, {}, u"Delta"_s},
        // A stored row past the list's end selects nothing.
        {u"00006"_s, {u"Far"_s}, {}, {}, {}, {}},
        {u"00005"_s, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        m_code = c.code;
        open();
        ASSERT_TRUE(chooser().window()->isVisible());
        EXPECT_EQ(shownNames(), c.names);
        EXPECT_EQ(selectedRows(), c.selected);
        EXPECT_EQ(caption("_httpAddressCaption"), c.address);
        EXPECT_EQ(caption("_printerProductCaption"), c.product);
        EXPECT_EQ(caption("_logicalPrinterCaption"), c.logical);
        // Closes the sheet, so the next round opens it afresh for another product.
        press("_cancelButton");
    }
    // Cancel never calls the end action, however many sheets were cancelled above.
    EXPECT_EQ(m_ends, 0);
    // The sheet showed row 0 as selected for this product, yet that reading must not be written
    // back.
    EXPECT_EQ(storedRow(u"00003"_s), QVariant()) << "Cancel stores no row";
}

TEST_F(LauncherChooserTest, OkStoresTheSelectedRowBeforeTellingTheMainWindow)
{
    store(u"00001"_s, {destination(u"Office"_s, u"z1"_s, u"00001"_s, u"Alpha"_s),
                       destination(u"Home"_s, u"z2"_s, u"00001"_s, u"Beta"_s),
                       destination(u"Lab"_s, u"z3"_s, u"00001"_s, u"Gamma"_s)});
    struct Case {
        const char* name;
        int select; // -1: none
        int stored;
    } const cases[] = {{"row 2", 2, 2}, {"no row", -1, -1}, {"row 0", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_nextRows.clear();
        // The count runs on across the cases, so each one compares with its own starting value.
        const int ends = m_ends;
        open();
        // Opening selects the stored row. The second case opens with row 2 from the first, and
        // without this line it would store 2 again instead of -1.
        list()->clearSelection();
        if (c.select >= 0)
            list()->selectRow(c.select);
        press("_okButton");
        EXPECT_FALSE(chooser().window()->isVisible());
        EXPECT_EQ(storedRow(u"00001"_s), QVariant(c.stored));
        EXPECT_EQ(m_nextRows, QList<int>{c.stored}) << "told once, after the row was stored";
        EXPECT_EQ(m_ends, ends + 1);
    }
    for (const QString& key : {PreferenceKeys::kDestinationsHttp, PreferenceKeys::kDestinationsPap})
        EXPECT_FALSE(defaults().isStored(key)) << key.toStdString() << ": only the product's list is saved";
}

TEST_F(LauncherChooserTest, OkSavesTheProductsListWithItsDeletions)
{
    store(u"00001"_s, {destination(u"Office"_s, u"z1"_s, u"00001"_s, u"Alpha"_s),
                       destination(u"Home"_s, u"z2"_s, u"00001"_s, u"Beta"_s)});
    open();
    list()->selectRow(0);
    press("_deleteButton");
    press("_cancelButton");
    EXPECT_EQ(storedNames(u"00001"_s), (QStringList{u"Office"_s, u"Home"_s})) << "a deletion alone waits for OK";
    // The sheet starts again from the saved list, so row 0 is Office once more. Had the cancelled
    // deletion lingered, row 0 would be Home and nothing would be left to save.
    open();
    list()->selectRow(0);
    press("_deleteButton");
    press("_okButton");
    EXPECT_EQ(storedNames(u"00001"_s), QStringList{u"Home"_s});
}

TEST_F(LauncherChooserTest, TheStoredRowFollowsItsDestinationWhenAddOrEditSaves)
{
    m_sim.setScenario(u"printers"_s, u"00001New"_s);
    // Each case starts with A, B, C and B chosen at row 1. The expected stored row is B's place in
    // the saved list, or -1 once B is gone.
    struct Case {
        const char* name;
        std::function<void(LauncherChooserTest&)> steps;
        QStringList saved;
        int stored;
    } const cases[] = {
        // C already names the printer that the server offers: Add still takes a second one.
        {"add", [](LauncherChooserTest& t) { t.add(u"N"_s); }, {u"A"_s, u"B"_s, u"C"_s, u"N"_s}, 1},
        {"delete a row before it, then add",
         [](LauncherChooserTest& t) {
             // Removing A moves B from row 1 to row 0, and N is appended behind C.
             list()->selectRow(0);
             press("_deleteButton");
             t.add(u"N"_s);
         },
         {u"B"_s, u"C"_s, u"N"_s},
         0},
        {"delete it, then add",
         [](LauncherChooserTest& t) {
             // B itself is deleted, so the choice becomes -1 and does not pass to C, which moves
             // up into row 1.
             list()->selectRow(1);
             press("_deleteButton");
             t.add(u"N"_s);
         },
         {u"A"_s, u"C"_s, u"N"_s},
         -1},
        {"drag it last, then edit another",
         [](LauncherChooserTest& t) {
             // The move gives A, C, B. Editing A then saves the whole list, and the stored row
             // goes from 1 to 2.
             drag(1, 3);
             t.edit(0);
         },
         {u"A"_s, u"C"_s, u"B"_s},
         2},
        {"drag a row from before it to after it, then edit it",
         [](LauncherChooserTest& t) {
             // The move gives B, C, A, so the row edited next is B, the chosen one, now at row 0.
             drag(0, 3);
             t.edit(0);
         },
         {u"B"_s, u"C"_s, u"A"_s},
         0},
        {"drag a row from after it to the top, then add",
         [](LauncherChooserTest& t) {
             // C moves in front and pushes B from row 1 to row 2; N goes behind it and changes
             // nothing for B.
             drag(2, 0);
             t.add(u"N"_s);
         },
         {u"C"_s, u"A"_s, u"B"_s, u"N"_s},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved anew for each case, since the steps of the case before changed the list. The zone
        // is the simulator's address, so the editor has a server to reach.
        store(u"00001"_s, {destination(u"A"_s, m_sim.hostPort(), u"00001"_s, u"Alpha"_s),
                           destination(u"B"_s, m_sim.hostPort(), u"00001"_s, u"Beta"_s),
                           destination(u"C"_s, m_sim.hostPort(), u"00001"_s, u"New"_s)});
        storeRow(u"00001"_s, 1);
        m_nextRows.clear();
        m_alerts.clear();
        open();
        c.steps(*this);
        // An alert would mean that a step did not go through as planned; its text is printed to
        // tell why.
        EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join(u'\n').toStdString();
        EXPECT_EQ(storedNames(u"00001"_s), c.saved);
        EXPECT_EQ(storedRow(u"00001"_s), QVariant(c.stored));
        EXPECT_EQ(m_nextRows, QList<int>{c.stored}) << "the main window takes up the moved row";
        // The sheet stays open after Add or Edit, so it is closed here, and closing it must not
        // bring back row 1.
        press("_cancelButton");
        EXPECT_EQ(storedRow(u"00001"_s), QVariant(c.stored)) << "Cancel keeps what Add or Edit stored";
    }
}

TEST_F(LauncherChooserTest, TheSheetNeedsAProduct)
{
    // Without a product the sheet does not open, and the row reads as -1 instead of the 0 that a
    // product without a stored row gives.
    m_code.reset();
    open();
    EXPECT_FALSE(chooser().window()->isVisible());
    EXPECT_EQ(ChooserSheetConroller::getSelectedDstListIndex(), -1);
}

TEST_F(LauncherChooserTest, TheStoredRowAndTheProductCaption)
{
    storeRow(u"00002"_s, 2);
    // Registered and not stored, to show that a registered default is honoured: 00003 reads as -1,
    // while 00001, with neither, reads as 0.
    defaults().registerDefaults({{PreferenceKeys::kDestinationsHttpIndex + u"00003"_s, -1}});
    struct Case {
        QString code;
        int row;
    } const rows[] = {{u"00001"_s, 0}, {u"00002"_s, 2}, {u"00003"_s, -1}};
    for (const Case& c : rows) {
        m_code = c.code;
        EXPECT_EQ(ChooserSheetConroller::getSelectedDstListIndex(), c.row) << c.code.toStdString();
    }
    // A code without a product gives no value instead of an empty name. The empty code and the
    // four-digit 0000 are treated the same way, so a partial code does not match.
    const std::pair<QString, std::optional<QString>> products[] = {
        {u"00001"_s, u"Vessary T10"_s}, {u"00002"_s, u"Vessary T20"_s}, {u"00003"_s, u"Vessary T40"_s},
        {u"00006"_s, u"Vessary T60"_s}, {u"00004"_s, std::nullopt},     {u"00005"_s, std::nullopt},
        {u""_s, std::nullopt},          {u"0000"_s, std::nullopt},
    };
    for (const auto& [code, product] : products)
        EXPECT_EQ(ChooserSheetConroller::_selectedNum2productname(code), product) << code.toStdString();
}

} // namespace
