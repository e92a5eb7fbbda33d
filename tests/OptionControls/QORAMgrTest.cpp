/*
 * Drives QORAMgr with hand-built rule dictionaries and checks the values, widget states, alerts
 * and notifications that follow. The helpers build a control's dictionary, add turns it into a
 * view that the fixture owns and the manager knows, and change posts the keyword as a control
 * would; the reaction has finished when that call returns. Results are read from the manager, the
 * views, the recorded posts and the alert texts, which a responder collects while it answers from
 * a queue. Controls must be registered, and an answer other than the first button queued, before
 * the change is triggered.
 */
#include "OptionControls/QORAMgr.h"
#include "LogCapture.h"

#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/UIDescription.h"
#include "OptionControlsTestSupport.h"
#include "PrintTo.h"

#include <QCheckBox>
#include <QComboBox>
#include <deque>
#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The macro has to expand to a string literal, since the path is joined by literal concatenation
// at compile time.
const QString kSampleResources = QStringLiteral(FERN_SAMPLE_BUNDLE "/Contents/Resources");

// Gives each value a display text that differs from it, "X" becoming "X text", so an alert check
// can tell whether the manager printed the text or the raw value.
PlistValue choices(const QStringList& values)
{
    PlistArray list;
    for (const QString& value : values)
        list.push_back(PlistDict{{u"choice"_s, PlistValue(value)}, {u"text"_s, PlistValue(value + u" text"_s)}});
    return list;
}

// A checkbox entry ("True"/"False") or, with other choices, a pop-up, with rule dictionaries.
PlistDict entry(const QString& keyword, const QString& initial, const PlistDict& rules = {},
                const QStringList& values = {u"True"_s, u"False"_s})
{
    // The first value alone decides the control type, so the list must not be empty and a checkbox
    // has to list "True" first; {"X", "Y"} gives a pop-up. The name "A name" is what the alerts
    // print for keyword A.
    PlistDict d{{u"mainKeyword"_s, PlistValue(keyword)},
                {u"control_type"_s, PlistValue(values.first() == u"True"_s ? u"CheckBox"_s : u"PopupButton"_s)},
                {u"text"_s, PlistValue(keyword + u" name"_s)},
                {u"default"_s, PlistValue(initial)},
                {u"choices"_s, choices(values)}};
    // Rule kinds such as "condition" or "conflict" sit at the top level of the entry, next to its
    // keyword and choices.
    for (const auto& [key, value] : rules)
        d.insert(key, value);
    return d;
}

// One level of a rule tree: while the value holds, the targets apply. Conflict rules nest it, as
// in rule("False", {B: rule("X", {restore: "Y"})}), which reads: setting this control to False
// while B is X conflicts, and B can be restored to Y.
PlistDict rule(const QString& value, const PlistDict& targets)
{
    return PlistDict{{value, PlistValue(targets)}};
}

// Holds one manager with its views and scripts the alert answers. Tests that loop over cases
// replace the manager and views themselves, because SetUp runs once per test and not once per
// case.
class QORAMgrTest : public OptionControlsTest {
protected:
    void SetUp() override
    {
        OptionControlsTest::SetUp();
        mgr = std::make_unique<QORAMgr>();
        mgr->setPdeResourcePath(kSampleResources);
        // The lambda reads the member at the time of the call, so a test can flip networkData
        // between two changes without installing a new source.
        mgr->setInitializedNetworkDataSource([this] { return networkData; });
        // Alerts are answered at once instead of waiting for a user. With no answer queued the
        // first button is taken, which is Yes in a restorable conflict and OK in an unrestorable
        // one, so tests queue only a No.
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            alerts << request.messageText;
            alertButtons << request.buttons;
            return answers.empty() ? int(Platform::NSAlertFirstButtonReturn) : next();
        });
    }
    void TearDown() override
    {
        // The manager was given raw pointers to the views, so it goes first. Leaving this to the
        // destructor would reverse the order, since views is declared after mgr and would be
        // destroyed before it.
        mgr.reset();
        views.clear();
        OptionControlsTest::TearDown();
    }
    // Takes the oldest queued answer; the queue must not be empty, which the responder checks
    // before it calls this.
    int next()
    {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Builds a view the way the manager expects to find it: dictionary first, then updateControl,
    // and only then registration. The returned pointer stays valid while views grows, because the
    // vector moves the owning pointers and not the widgets; it dangles once views is cleared.
    OrvalPluginQORAUI* add(const PlistDict& dictionary, bool registered = true)
    {
        auto view = std::make_unique<OrvalPluginQORAUI>(QRectF(0, 0, 300, 48), 48, nullptr);
        const QString keyword = dictionary.value(u"mainKeyword"_s).toString();
        view->setControlDictionary(ControlDescription::fromDictionary(keyword, dictionary));
        view->updateControl();
        if (registered)
            mgr->addControl(view.get());
        views.push_back(std::move(view));
        return views.back().get();
    }
    // A user change of the keyword, as a control posts it.
    void change(const QString& keyword, const QString& value)
    {
        // Dropping earlier posts lets trace() start with the keyword of this very change.
        posted.clear();
        NotifyUnit::postNotificationName(keyword, PlistDict{{OptionControlKeys::kParamater, PlistValue(value)}});
    }
    // The recorded post names in order, without "VALIDATE", so that expected lists hold just
    // keywords and finish posts.
    QStringList trace() const
    {
        QStringList names = postedNames();
        names.removeAll(u"VALIDATE"_s);
        return names;
    }

    // Must be destroyed or replaced before views is cleared.
    std::unique_ptr<QORAMgr> mgr;
    std::vector<std::unique_ptr<OrvalPluginQORAUI>> views;
    // Button codes for coming alerts, used from front to back.
    std::deque<int> answers;
    // One list of button titles per alert, in step with the alert texts.
    QList<QStringList> alertButtons;
    bool networkData = true;
};

// A second addControl of the same view must not list it twice, and an entry without a keyword must
// leave no trace in the values.
TEST_F(QORAMgrTest, RegistersOncePerControlAndSkipsControlsWithoutKeyword)
{
    OrvalPluginQORAUI* a = add(entry(u"A"_s, u"True"_s));
    mgr->addControl(a);
    EXPECT_EQ(mgr->controlsOf(u"A"_s).size(), 1);
    // Starts as a full entry for A and loses only its keyword, so the missing keyword is the one
    // reason for it to be skipped.
    PlistDict anonymous = entry(u"A"_s, u"True"_s);
    anonymous.remove(u"mainKeyword"_s);
    add(anonymous);
    EXPECT_EQ(mgr->getAllValueDictionary().keys(), QStringList{u"A"_s});
    EXPECT_TRUE(mgr->getStringValue(u"Missing"_s).isNull());

    // Mode offers X and Y only. The manager keeps the unsupported "Unknown" as the value while the
    // pop-up stays on index 0, so the value can't be read back from the widget.
    OrvalPluginQORAUI* mode = add(entry(u"Mode"_s, u"X"_s, {}, {u"X"_s, u"Y"_s}));
    mgr->setStringValue(u"Mode"_s, u"Unknown"_s);
    EXPECT_EQ(mgr->getAllValueDictionary().value(u"Mode"_s).toString(), u"Unknown"_s)
        << "the unsupported value, whatever the pop-up shows";
    EXPECT_EQ(mode->popupButtonWidget()->currentIndex(), 0);
}

// The notifications a user change posts, in order: the change itself, the keywords the rules
// touched (each running its own pipeline before the next), then the change's finish.
TEST_F(QORAMgrTest, PipelineOrderForEachRuleKind)
{
    // The setUp function runs after the case has its fresh manager; building controls while the
    // table is made would register them with the wrong one.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QString keyword;
        QString value;
        QStringList expected;
    };
    // B starts at X. Rules that test for X therefore hold from the start, and a restore or
    // cooperation to Y is a real change of value.
    const auto bPopup = [this](const PlistDict& rules = {}) { add(entry(u"B"_s, u"X"_s, rules, {u"X"_s, u"Y"_s})); };
    const std::vector<Case> cases{
        {"condition, cascading to the target's own condition",
         [&] {
             // A=False names B, so B is posted; B still holds X, whose condition names C, so C
             // follows. Neither got a new value, only a new state, which is why A alone has a
             // finish post.
             add(entry(u"A"_s, u"True"_s,
                       {{u"condition"_s, PlistValue(PlistDict{{u"False"_s, PlistValue(PlistDict{{u"B"_s, true}})}})}}));
             bPopup({{u"condition"_s, PlistValue(rule(u"X"_s, {{u"C"_s, false}}))}});
             add(entry(u"C"_s, u"True"_s));
         },
         u"A"_s,
         u"False"_s,
         {u"A"_s, u"B"_s, u"C"_s, u"ValueChangFinished_A"_s}},
        {"logical sum",
         [&] {
             // The logical sum names its target like a condition does: B is posted, its value
             // stays X, and no finish follows for it.
             add(entry(u"A"_s, u"True"_s,
                       {{u"logical_sum_condition"_s, PlistValue(rule(u"False"_s, {{u"B"_s, true}}))}}));
             bPopup();
         },
         u"A"_s,
         u"False"_s,
         {u"A"_s, u"B"_s, u"ValueChangFinished_A"_s}},
        {"hide before cooperation",
         [&] {
             // Both rules fire on the same value, and the hide target C comes first. B gets a
             // finish because cooperation moved it from X to Y, and that finish is posted before
             // A's; C was only hidden and gets none.
             add(entry(u"A"_s, u"True"_s,
                       {{u"hide"_s, PlistValue(rule(u"False"_s, {{u"C"_s, true}}))},
                        {u"cooperation"_s, PlistValue(rule(u"False"_s, {{u"B"_s, PlistValue(u"Y"_s)}}))}}));
             bPopup();
             add(entry(u"C"_s, u"True"_s));
         },
         u"A"_s,
         u"False"_s,
         {u"A"_s, u"C"_s, u"B"_s, u"ValueChangFinished_B"_s, u"ValueChangFinished_A"_s}},
        {"restorable conflict answered Yes",
         [&] {
             // The queue is empty, so the alert is answered Yes. B moves from X to Y and runs
             // through to its own finish before A finishes.
             add(entry(
                 u"A"_s, u"True"_s,
                 {{u"conflict"_s,
                   PlistValue(rule(u"False"_s,
                                   {{u"B"_s, PlistValue(rule(u"X"_s, {{u"restore"_s, PlistValue(u"Y"_s)}}))}}))}}));
             bPopup();
         },
         u"A"_s,
         u"False"_s,
         {u"A"_s, u"B"_s, u"ValueChangFinished_B"_s, u"ValueChangFinished_A"_s}},
        {"restorable conflict answered No",
         [&] {
             // The same rule as in the case before; only the answer differs.
             add(entry(
                 u"A"_s, u"True"_s,
                 {{u"conflict"_s,
                   PlistValue(rule(u"False"_s,
                                   {{u"B"_s, PlistValue(rule(u"X"_s, {{u"restore"_s, PlistValue(u"Y"_s)}}))}}))}}));
             bPopup();
             // The second button is No: the change is dropped, so neither B nor a finish for A is
             // posted.
             answers = {Platform::NSAlertSecondButtonReturn};
         },
         u"A"_s,
         u"False"_s,
         {u"A"_s}},
        {"unrestorable conflict",
         [&] {
             // This kind offers no restore value, so the change ends after A's own post, just as a
             // No does.
             add(entry(
                 u"A"_s, u"True"_s,
                 {{u"unrestorable_conflict"_s,
                   PlistValue(rule(u"False"_s,
                                   {{u"B"_s, PlistValue(rule(u"X"_s, {{u"message"_s, PlistValue(u"M"_s)}}))}}))}}));
             bPopup();
         },
         u"A"_s,
         u"False"_s,
         {u"A"_s}},
        {"unchanged value: conditions only",
         [&] {
             // A already holds True, so posting True is no change. The condition still runs and
             // posts B, but without a change there is no finish.
             add(entry(u"A"_s, u"True"_s, {{u"condition"_s, PlistValue(rule(u"True"_s, {{u"B"_s, true}}))}}));
             bPopup();
         },
         u"A"_s,
         u"True"_s,
         {u"A"_s, u"B"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager knows nothing of the fixture's set-up, so path and data source are given
        // again. The assignment destroys the old manager while its views still exist.
        mgr = std::make_unique<QORAMgr>();
        mgr->setPdeResourcePath(kSampleResources);
        mgr->setInitializedNetworkDataSource([] { return true; });
        views.clear();
        // An answer left over from one case would otherwise decide an alert in the next.
        answers.clear();
        c.setUp();
        change(c.keyword, c.value);
        EXPECT_EQ(trace(), c.expected);
    }
}

// Follows the effect of rules on the widgets, then calls conditionSetting directly to compare a
// disabled source with and without "isEnableSpread".
TEST_F(QORAMgrTest, ConditionsEnableHideAndSpread)
{
    OrvalPluginQORAUI* a =
        add(entry(u"A"_s, u"True"_s,
                  {{u"condition"_s, PlistValue(PlistDict{{u"True"_s, PlistValue(PlistDict{{u"B"_s, true}})},
                                                         {u"False"_s, PlistValue(PlistDict{{u"B"_s, false}})}})},
                   {u"hide"_s, PlistValue(rule(u"False"_s, {{u"C"_s, true}}))}}));
    OrvalPluginQORAUI* b = add(entry(u"B"_s, u"True"_s));
    OrvalPluginQORAUI* c = add(entry(u"C"_s, u"True"_s));
    change(u"A"_s, u"False"_s);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(c->isHidden());
    change(u"A"_s, u"True"_s);
    EXPECT_TRUE(b->isEnabled());

    // Without spread, B follows A's own state; with it, D is enabled while S is disabled.
    a->setEnabled(false);
    // Filled by conditionSetting with the targets that need a post. A is True, whose entry would
    // enable B, yet the disabled A must switch B off and leave this list empty.
    QStringList touched;
    mgr->conditionSetting(u"A"_s, touched);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(touched.isEmpty()) << "a disabled control posts none of its targets";

    OrvalPluginQORAUI* s =
        add(entry(u"S"_s, u"True"_s,
                  {{u"condition"_s, PlistValue(rule(u"True"_s, {{u"D"_s, true}}))}, {u"isEnableSpread"_s, true}}));
    OrvalPluginQORAUI* d = add(entry(u"D"_s, u"True"_s));
    // D starts out disabled in the name of S, so the final check can pass only if the True entry
    // of S was applied although S itself is disabled.
    d->setEnabledFrom(false, u"S"_s);
    s->setEnabled(false);
    mgr->conditionSetting(u"S"_s, touched);
    EXPECT_TRUE(d->isEnabled());
}

// As the host registers a pane's controls and then posts their keywords: the same values give
// the same hidden and enabled states whichever control registers first and whatever the
// control was built with, as after the user's own choice of the value.
TEST_F(QORAMgrTest, RegistrationAppliesTheCurrentValuesHideAndConditionEntries)
{
    // Off hides T and disables E and L; On does the opposite. E goes through "condition" and L
    // through "logical_sum_condition", so one expected flag serves both.
    const PlistDict rules{
        {u"hide"_s, PlistValue(PlistDict{{u"Off"_s, PlistValue(PlistDict{{u"T"_s, true}})},
                                         {u"On"_s, PlistValue(PlistDict{{u"T"_s, false}})}})},
        {u"condition"_s, PlistValue(PlistDict{{u"Off"_s, PlistValue(PlistDict{{u"E"_s, false}})},
                                              {u"On"_s, PlistValue(PlistDict{{u"E"_s, true}})}})},
        {u"logical_sum_condition"_s, PlistValue(PlistDict{{u"On"_s, PlistValue(PlistDict{{u"L"_s, true}})},
                                                          {u"Off"_s, PlistValue(PlistDict{{u"L"_s, false}})}})}};
    // targetBuiltHidden is the state T is created with, hidden the state the rule must leave it
    // in; the last two cases make them differ.
    struct Case {
        const char* name;
        QString value;
        bool sourceFirst;
        bool targetBuiltHidden;
        bool hidden;
        bool enabled;
    };
    // With Off the target starts shown and must end hidden; with On it starts hidden and must end
    // shown. A result that merely kept the built state would fail in both directions.
    const Case cases[] = {
        {"hiding value, source registered first", u"Off"_s, true, false, true, false},
        {"hiding value, targets registered first", u"Off"_s, false, false, true, false},
        {"showing value, source first, target built hidden", u"On"_s, true, true, false, true},
        {"showing value, targets first, target built hidden", u"On"_s, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgr = std::make_unique<QORAMgr>();
        views.clear();
        const auto addSource = [&] { add(entry(u"S"_s, c.value, rules, {u"Off"_s, u"On"_s})); };
        // Registering the source first means its targets are still unknown to the manager when its
        // value is taken in, so the rules have to take effect once those arrive.
        if (c.sourceFirst)
            addSource();
        PlistDict targetEntry = entry(u"T"_s, u"True"_s);
        if (c.targetBuiltHidden)
            targetEntry.insert(u"isHidden"_s, true);
        OrvalPluginQORAUI* target = add(targetEntry);
        OrvalPluginQORAUI* enabled = add(entry(u"E"_s, u"True"_s));
        OrvalPluginQORAUI* summed = add(entry(u"L"_s, u"True"_s));
        if (!c.sourceFirst)
            addSource();
        // These posts carry no value, unlike those of change(), so the manager has to work from
        // the values it already holds.
        for (const QString& keyword : {u"S"_s, u"T"_s, u"E"_s, u"L"_s})
            NotifyUnit::postNotificationName(keyword);
        // Showing the views must not bring back what a rule hides: with Off, T is expected to be
        // hidden even after show().
        for (const std::unique_ptr<OrvalPluginQORAUI>& view : views)
            view->show();
        EXPECT_EQ(target->isHidden(), c.hidden);
        EXPECT_EQ(enabled->isEnabled(), c.enabled);
        EXPECT_EQ(summed->isEnabled(), c.enabled);
    }
}

// A condition target can be a dictionary of choices instead of a flag. A=False disables X and
// enables Y inside B; B as a whole stays enabled, but its selected X is gone, so its value moves
// to Y.
TEST_F(QORAMgrTest, ConditionDictionaryEnablesPopupItems)
{
    add(entry(u"A"_s, u"True"_s,
              {{u"condition"_s,
                PlistValue(rule(u"False"_s, {{u"B"_s, PlistValue(PlistDict{{u"X"_s, false}, {u"Y"_s, true}})}}))}}));
    OrvalPluginQORAUI* b = add(entry(u"B"_s, u"X"_s, {}, {u"X"_s, u"Y"_s}));
    change(u"A"_s, u"False"_s);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(mgr->getStringValue(u"B"_s), u"Y"_s) << "the disabled choice moves to the first enabled one";
}

// Compares a dictionary applied through setSettings with a single user change: the finish posts
// say "True" for the first and "False" for the second.
TEST_F(QORAMgrTest, FinishedCarriesTheCollectiveFlag)
{
    add(entry(u"A"_s, u"True"_s));
    add(entry(u"B"_s, u"X"_s, {}, {u"X"_s, u"Y"_s}));
    posted.clear();
    mgr->setSettings(PlistDict{{u"A"_s, false}, {u"B"_s, PlistValue(u"Y"_s)}});
    QStringList flags;
    for (const Posted& p : std::as_const(posted)) {
        if (p.name.startsWith(u"ValueChangFinished_"_s))
            flags << p.name + u'=' + p.userInfo.value(u"isCollectiveChange"_s).toString();
    }
    EXPECT_EQ(flags, (QStringList{u"ValueChangFinished_A=True"_s, u"ValueChangFinished_B=True"_s}));
    EXPECT_EQ(mgr->getStringValue(u"A"_s), u"False"_s) << "a boolean value is set as False";
    // The flag must be down again once setSettings returns, or the user change below would be
    // reported as collective.
    EXPECT_FALSE(mgr->isCollectiveChange());

    change(u"A"_s, u"True"_s);
    // Without rules a change posts the keyword and its finish and nothing else, so last() is the
    // finish. The list is not filtered here, so a "VALIDATE" would count as well.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.last().userInfo.value(u"isCollectiveChange"_s).toString(), u"False"_s);
}

// A=False leads to B and C, both lead to D, and D leads back to B. The check for cycles looks at
// the chain that led to a keyword, not at a set of keywords already seen, so D may run once below
// B and once below C.
TEST_F(QORAMgrTest, CyclesStopOnTheActiveChainAndBranchesRunTwice)
{
    const auto condition = [](const QString& value, const PlistDict& targets) {
        return PlistDict{{u"condition"_s, PlistValue(rule(value, targets))}};
    };
    add(entry(u"A"_s, u"True"_s, condition(u"False"_s, {{u"B"_s, true}, {u"C"_s, true}})));
    add(entry(u"B"_s, u"True"_s, condition(u"True"_s, {{u"D"_s, true}})));
    add(entry(u"C"_s, u"True"_s, condition(u"True"_s, {{u"D"_s, true}})));
    add(entry(u"D"_s, u"True"_s, condition(u"True"_s, {{u"B"_s, true}})));
    Platform::LogCapture log;
    change(u"A"_s, u"False"_s);
    // First branch: B, D, then B again, which is posted but goes no further because A > B > D
    // already contains it. Second branch: C, D, B, then D again, stopped by A > C > D > B. One log
    // line belongs to each stop.
    EXPECT_EQ(trace(),
              (QStringList{u"A"_s, u"B"_s, u"D"_s, u"B"_s, u"C"_s, u"D"_s, u"B"_s, u"D"_s, u"ValueChangFinished_A"_s}));
    EXPECT_EQ(log.lines().size(), 2) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u"B leads back to itself (A > B > D)"_s));
    EXPECT_TRUE(log.contains(u"D leads back to itself (A > C > D > B)"_s));
}

// Both functions are static and need no manager: one tells how a value meets a pattern, the other
// returns the number the pattern compares with.
TEST_F(QORAMgrTest, PatternsMatchByTypeAndThreshold)
{
    // As the rows show, type 1 is below the threshold, 2 above it, 3 an exact match and 0 no
    // match. The threshold text is filled for types 1 and 2 only.
    struct Case {
        QString pattern;
        QString value;
        int type;
        QString threshold;
    };
    // The limits are exclusive: 99.5 meets "__LESS__:100" but 100 does not. Exact matches respect
    // case. "__ALL__" is no wildcard here, as it matches only the value "__ALL__" and not
    // "anything", and it isn't read as a number either.
    const std::vector<Case> cases{
        {u"__LESS__:100"_s, u"99.5"_s, 1, u"100"_s}, {u"__LESS__:100"_s, u"100"_s, 0, u""_s},
        {u"__GREATER__:2.5"_s, u"3"_s, 2, u"2.5"_s}, {u"__GREATER__:2.5"_s, u"2.5"_s, 0, u""_s},
        {u"Saddle"_s, u"Saddle"_s, 3, u""_s},        {u"Saddle"_s, u"saddle"_s, 0, u""_s},
        {u"__ALL__"_s, u"__ALL__"_s, 3, u""_s},      {u"__LESS__:5"_s, u"__ALL__"_s, 0, u""_s},
        {u"__ALL__"_s, u"anything"_s, 0, u""_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QORAMgr::conflictedType(c.pattern, c.value), c.type)
            << c.pattern.toStdString() << " " << c.value.toStdString();
        EXPECT_EQ(QORAMgr::conflictedValue(c.pattern, c.value), c.threshold);
    }
}

TEST_F(QORAMgrTest, RestorableDialogTextsAndSiblingRestores)
{
    // Three shapes of a conflict: a threshold that 99.5 meets with a plain restore value, a
    // restore given as a dictionary with a boolean, and a branch that needs a second condition. D
    // is True, but E is Y and not X, so that branch adds nothing.
    const PlistDict tree{
        {u"B"_s, PlistValue(rule(u"__LESS__:100"_s, {{u"restore"_s, PlistValue(u"150"_s)}}))},
        {u"C"_s, PlistValue(rule(u"True"_s, {{u"restore"_s, PlistValue(PlistDict{{u"C"_s, false}})}}))},
        {u"D"_s,
         PlistValue(rule(u"True"_s, {{u"E"_s, PlistValue(rule(u"X"_s, {{u"restore"_s, PlistValue(u"Y"_s)}}))}}))}};
    add(entry(u"A"_s, u"True"_s, {{u"conflict"_s, PlistValue(rule(u"False"_s, tree))}}));
    add(entry(u"B"_s, u"99.5"_s, {}, {u"99.5"_s, u"150"_s}));
    add(entry(u"C"_s, u"True"_s));
    add(entry(u"D"_s, u"True"_s));
    add(entry(u"E"_s, u"Y"_s, {}, {u"X"_s, u"Y"_s}));

    // Only a query: the single alert counted further down belongs to the change, so none may be
    // raised here.
    const std::optional<ConflictInfo> info = mgr->conflictInfo(u"A"_s, u"False"_s);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->restoreKeyList, (QStringList{u"B"_s, u"C"_s})) << "the nested condition E=X does not hold";
    EXPECT_EQ(info->conflictedKeyList, (QStringList{u"B"_s, u"C"_s}));
    EXPECT_EQ(info->conflictedTypeOthersDict.value(u"B"_s), 1);

    change(u"A"_s, u"False"_s);
    ASSERT_EQ(alerts.size(), 1);
    // One alert covers both siblings. B is described by its rule, "Less Than 100", and not by its
    // value 99.5, while the boolean restore of C is printed as "False text".
    EXPECT_EQ(alerts.first(), u"The following properties cannot be set at the same time.\r[A name]:[False text]\r"
                              u"[B name]:[Less Than 100]\r[C name]:[True text]\r"
                              u"\rDo you want to change to the following settings to enable the selection?\r"
                              u"[B name]:[150 text]\r[C name]:[False text]\r"_s);
    EXPECT_EQ(alertButtons.first(), (QStringList{u"Yes"_s, u"No"_s}));
    EXPECT_EQ(mgr->getStringValue(u"B"_s), u"150"_s);
    EXPECT_EQ(mgr->getStringValue(u"C"_s), u"False"_s);
}

// A rule under "__ALL__" concerns each change of A, whatever the new value, as long as B is X.
TEST_F(QORAMgrTest, AnyChangeRuleAsksExceptWhileADictionaryIsApplied)
{
    add(entry(u"A"_s, u"True"_s,
              {{u"conflict"_s,
                PlistValue(
                    rule(u"__ALL__"_s, {{u"B"_s, PlistValue(rule(u"X"_s, {{u"restore"_s, PlistValue(u"Y"_s)}}))}}))}}));
    add(entry(u"B"_s, u"X"_s, {}, {u"X"_s, u"Y"_s}));
    // Nothing is asked here, and B keeps X. A ends up False, so the user's True below is a real
    // change that meets the same conflict.
    mgr->setSettings(PlistDict{{u"A"_s, PlistValue(u"False"_s)}});
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(mgr->getStringValue(u"A"_s), u"False"_s);

    change(u"A"_s, u"True"_s);
    ASSERT_EQ(alerts.size(), 1);
    // The wording differs from a conflict with a certain value: it names A without its value and
    // lists just the new settings.
    EXPECT_EQ(alerts.first(), u"Do you want to change the settings to the following in order to change [A name]?\r"
                              u"[B name]:[Y text]\r"_s);
}

TEST_F(QORAMgrTest, UnrestorableRulesApplyOnceTheNetworkDataIsInitialized)
{
    // The title stands beside the choice X in B's dictionary, the message inside X. Both replace
    // default texts, so the alert starts with "Branch title" and ends with "M".
    const PlistDict tree{
        {u"B"_s, PlistValue(PlistDict{{u"X"_s, PlistValue(PlistDict{{u"message"_s, PlistValue(u"M"_s)}})},
                                      {u"title"_s, PlistValue(u"Branch title"_s)}})}};
    add(entry(u"A"_s, u"True"_s, {{u"unrestorable_conflict"_s, PlistValue(rule(u"False"_s, tree))}}));
    add(entry(u"B"_s, u"X"_s, {}, {u"X"_s, u"Y"_s}));
    // While the source reports false the rule is passed over: A becomes False although B is X.
    networkData = false;
    change(u"A"_s, u"False"_s);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(mgr->getStringValue(u"A"_s), u"False"_s);

    networkData = true;
    // A already holds False from the first half. It has to go back to True first, or the second
    // False would be no change and raise no alert.
    change(u"A"_s, u"True"_s);
    change(u"A"_s, u"False"_s);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), u"Branch title\r[A name]:[False text]\r[B name]:[X text]\r\rM"_s);
    EXPECT_EQ(alertButtons.first(), QStringList{u"OK"_s});
    EXPECT_EQ(mgr->getStringValue(u"A"_s), u"True"_s) << "the old value comes back";
}

TEST_F(QORAMgrTest, UnrestorableWithoutTitleOrMessageUsesTheDefaultTexts)
{
    // The empty dictionary still counts as a rule for X. It has neither title nor message, so the
    // alert uses the standard opening and closes with the value A returns to.
    const PlistDict tree{{u"B"_s, PlistValue(rule(u"X"_s, {}))}};
    add(entry(u"A"_s, u"True"_s, {{u"unrestorable_conflict"_s, PlistValue(rule(u"False"_s, tree))}}));
    add(entry(u"B"_s, u"X"_s, {}, {u"X"_s, u"Y"_s}));
    change(u"A"_s, u"False"_s);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), u"The following properties cannot be set at the same time.\r[A name]:[False text]\r"
                              u"[B name]:[X text]\r\rThe selection is cancelled and the setting goes back to:\r"
                              u"[A name]:[True text]\r"_s);
}

// Covers the two ways to resolve a conflict without a control's own change: validateBeforeChange
// asks first, setStringValueWithRestoreConfliction restores without asking or posting.
TEST_F(QORAMgrTest, PanesAskBeforeAChangeAndResolveSilently)
{
    // A and B can both set C to False through cooperation. A stays True during validation, so when
    // C becomes False it can only come from B reaching Y.
    add(entry(
        u"A"_s, u"True"_s,
        {{u"conflict"_s,
          PlistValue(rule(u"False"_s, {{u"B"_s, PlistValue(rule(u"X"_s, {{u"restore"_s, PlistValue(u"Y"_s)}}))}}))},
         {u"cooperation"_s, PlistValue(rule(u"False"_s, {{u"C"_s, PlistValue(u"False"_s)}}))}}));
    add(entry(u"B"_s, u"X"_s, {{u"cooperation"_s, PlistValue(rule(u"Y"_s, {{u"C"_s, PlistValue(u"False"_s)}}))}},
              {u"X"_s, u"Y"_s}));
    add(entry(u"C"_s, u"True"_s));

    answers = {Platform::NSAlertSecondButtonReturn};
    // The third argument is the name the alert gives to what can't be set. After a No the result
    // is false and B keeps X.
    EXPECT_FALSE(mgr->validateBeforeChange(u"A"_s, u"False"_s, u"Display"_s));
    EXPECT_EQ(mgr->getStringValue(u"B"_s), u"X"_s);
    EXPECT_EQ(alerts.last(), u"When the following settings are made, Display cannot be set.\r[B name]:[X text]\r"
                             u"\rDo you want to change the settings to the following?\r[B name]:[Y text]\r"_s);
    posted.clear();
    // No answer is queued any more, so this alert gets Yes: the result is true and B is restored.
    EXPECT_TRUE(mgr->validateBeforeChange(u"A"_s, u"False"_s, QString()));
    EXPECT_EQ(mgr->getStringValue(u"B"_s), u"Y"_s);
    EXPECT_EQ(mgr->getStringValue(u"C"_s), u"False"_s) << "the restored keyword's cooperation ran";
    EXPECT_EQ(mgr->getStringValue(u"A"_s), u"True"_s) << "setting A is the caller's part";
    EXPECT_TRUE(trace().startsWith(u"B"_s));
    EXPECT_TRUE(trace().contains(u"C"_s));

    // The alert count so far; the silent calls below must leave it as it is.
    const qsizetype shown = alerts.size();
    // Brings the conflict back, since B=Y would leave nothing to restore. The posts are cleared
    // afterwards so that only the silent calls can fill the list.
    mgr->setStringValue(u"B"_s, u"X"_s);
    posted.clear();
    EXPECT_EQ(mgr->setStringValueWithRestoreConfliction(u"A"_s, u"False"_s), QStringList{u"B"_s});
    EXPECT_EQ(mgr->getStringValue(u"A"_s), u"False"_s);
    EXPECT_EQ(mgr->getStringValue(u"B"_s), u"Y"_s);
    // C has no conflict rules, so there is no list of restored keywords, but the value is set all
    // the same.
    EXPECT_EQ(mgr->setStringValueWithRestoreConfliction(u"C"_s, u"True"_s), std::nullopt);
    EXPECT_EQ(mgr->getStringValue(u"C"_s), u"True"_s);
    EXPECT_EQ(alerts.size(), shown);
    EXPECT_TRUE(posted.isEmpty());
}

} // namespace
