/*
 * Sends keys and a mouse choice to one pop-up while the rules refuse one of its items. The fixture
 * registers both controls with the registry; a test then puts the starting state in place,
 * performs one user action, and checks the value the registry ends with and how many alerts came
 * up on the way.
 */
#include "OptionControls/OrvalPluginQORAUI.h"

#include "Common/NotifyUnit.h"
#include "OptionControls/OptionControlKeys.h"
#include "OrvalPluginQORAUITest.h"
#include "PrintTo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The Paper Tray pop-up of the Page pane: Auto Select, Manual Feed, Tray 1, Stock; with Duplex
// on, the rules refuse Manual Feed.
class PaperTrayTest : public SamplePaneTest {
protected:
    void SetUp() override
    {
        SamplePaneTest::SetUp();
        duplex = control(u"Duplex"_s, u"Page"_s);
        tray = control(u"VKInputSlot"_s, u"Page"_s);
        popup = tray->popupButtonWidget();
        // A fatal failure during SetUp keeps the test body from running, so the tests use popup
        // without checking it again.
        ASSERT_TRUE(popup);
    }
    // A user's choice of the tray, through the rules.
    void choose(const QString& value)
    {
        NotifyUnit::postNotificationName(u"VKInputSlot"_s,
                                         PlistDict{{OptionControlKeys::kParamater, PlistValue(value)}});
    }
    QString trayValue() { return mgr.getStringValue(u"VKInputSlot"_s); }

    // The views are children of the fixture's window, which deletes them; nothing here owns them.
    OrvalPluginQORAUI* duplex = nullptr;
    OrvalPluginQORAUI* tray = nullptr;
    QComboBox* popup = nullptr;
};

TEST_F(PaperTrayTest, KeyboardSteppingGoesPastARefusedChoice)
{
    const struct {
        const char* name;
        bool duplexOn;
        QString from;
        QStringList disabled;
        Qt::Key key;
        QString to;
        // Alerts expected from the one key press. Items that are disabled are stepped over without
        // an alert; a refused one costs one alert, even when the selection then finds nowhere to
        // go.
        qsizetype refusals;
    } cases[] = {
        {"down past the refused choice", true, u"AutoSelect"_s, {}, Qt::Key_Down, u"Tray1"_s, 1},
        {"up past the refused choice", true, u"Tray1"_s, {}, Qt::Key_Up, u"AutoSelect"_s, 1},
        {"page keys step as the arrows", true, u"AutoSelect"_s, {}, Qt::Key_PageDown, u"Tray1"_s, 1},
        {"nothing allowed that way",
         true,
         u"AutoSelect"_s,
         {u"Tray1"_s, u"TrayStk"_s},
         Qt::Key_Down,
         u"AutoSelect"_s,
         1},
        {"past disabled items", false, u"AutoSelect"_s, {u"Manual"_s, u"Tray1"_s}, Qt::Key_Down, u"TrayStk"_s, 0},
        {"an allowed neighbour", true, u"Tray1"_s, {}, Qt::Key_Down, u"TrayStk"_s, 0},
        {"the choice is allowed", false, u"AutoSelect"_s, {}, Qt::Key_Down, u"Manual"_s, 0},
        {"at the end", true, u"TrayStk"_s, {}, Qt::Key_Down, u"TrayStk"_s, 0},
    };
    for (const auto& c : cases) {
        // No starting value is Manual, so it is accepted whichever way the case before left
        // Duplex.
        choose(c.from);
        // setChecked emits no clicked signal, so the box is first put in the opposite state and
        // then clicked: for duplexOn it goes to unchecked, and the click checks it as a user
        // would.
        duplex->checkboxWidget()->setChecked(!c.duplexOn);
        duplex->checkboxWidget()->click();
        ASSERT_EQ(mgr.getStringValue(u"Duplex"_s), c.duplexOn ? u"True"_s : u"False"_s) << c.name;
        // Every value gets an entry, which also enables again what the case before had disabled.
        PlistDict enabled;
        for (const QString& value : {u"AutoSelect"_s, u"Manual"_s, u"Tray1"_s, u"TrayStk"_s})
            enabled.insert(value, PlistValue(!c.disabled.contains(value)));
        tray->setEnabledByDictionary(enabled);
        ASSERT_EQ(trayValue(), c.from) << c.name;
        alerts.clear();

        popup->setFocus(Qt::TabFocusReason);
        QTest::keyClick(popup, c.key);
        EXPECT_EQ(trayValue(), c.to) << c.name;
        EXPECT_EQ(tray->getOldValue(), c.to) << c.name << ": the rules accepted it";
        EXPECT_EQ(alerts.size(), c.refusals) << c.name;
    }
}

TEST_F(PaperTrayTest, AMouseChoiceOfARefusedItemReverts)
{
    duplex->checkboxWidget()->click();
    ASSERT_EQ(mgr.getStringValue(u"Duplex"_s), u"True"_s);
    popup->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // itself.
    emit popup->activated(1); // what a click on Manual Feed in the list does
    EXPECT_EQ(trayValue(), u"AutoSelect"_s);
    EXPECT_EQ(popup->currentText(), u"Auto Select"_s);
    EXPECT_EQ(alerts.size(), 1);
}

} // namespace
