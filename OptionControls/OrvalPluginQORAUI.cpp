/*
 * Builds the widgets of an option control from a ControlDescription and lays them out from the top
 * edge down. createControlsPaneName is the centre: it copies the description into
 * control_dictionary, derives texts and flags from it, then hands a Geometry to the builder of the
 * control's kind; buildGroup and buildSlider lower its H as they use up a row. Frames count y
 * upward from the bottom edge, and place passes them on to ControlFrame. The bundle has to be set
 * before building, since texts and icon paths are looked up while the widgets are made.
 * controlRemoveAll takes the widgets down again.
 */
#include "OptionControls/OrvalPluginQORAUI.h"

#include "Common/DecimalCommaLanguage.h"
#include "OptionControls/ControlFrame.h"
#include "OptionControls/EntryFieldRules.h"
#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/OrvalPluginQORAUI+Private.h"
#include "OptionControls/QORASecureTextField.h"
#include "OptionControls/QORATextField.h"
#include "Platform/CocoaFormat.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrvalPluginQORAUIPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The size of an icon drawn in a pop-up item or beside a slider.
constexpr int kIconSide = 16;

// One measure is shared by the controls of the whole process. As a local static it is made on
// first use, so setTextMeasure may be called before a control exists.
OrvalPluginQORAUI::TextMeasure& textMeasure()
{
    static OrvalPluginQORAUI::TextMeasure measure;
    return measure;
}

double measured(const QString& text)
{
    if (const OrvalPluginQORAUI::TextMeasure& measure = textMeasure())
        return measure(text);
    QFont font(u"Helvetica Neue"_s, 15);
    font.setBold(true);
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The spacing of a choiceless slider's tick marks: about a ninth of the range, and a divisor of
// it, so that the marks run from the minimum to the maximum.
int tickIntervalSpanning(int range)
{
    // For a range of 100 the search starts at 11, which leaves a remainder of 1, and stops at 10.
    // A range of 5 starts at 1, because the lower bound keeps the divisor from being zero. The
    // loop ends at 1 at the latest, since 1 divides any range.
    int interval = std::max(1, range / 9);
    while (range % interval != 0)
        --interval;
    return interval;
}

// The stepper beside a number field shows only its arrows: the field shows the number, and a
// spin box 24 points wide would show a clipped sliver of it.
class ArrowsOnlyStepper : public QDoubleSpinBox {
public:
    // Hiding the line edit leaves the range, the stepping and valueChanged working, so the box
    // still serves as the number's up and down buttons.
    explicit ArrowsOnlyStepper(QWidget* parent) : QDoubleSpinBox(parent) { lineEdit()->hide(); }
};

qsizetype decimalsAfterPoint(const std::optional<QString>& text)
{
    // A missing limit counts as having no decimals. One is taken off the result of decimalsPart,
    // and the lower bound of 0 keeps a text without decimals from giving -1.
    return text ? std::max<qsizetype>(decimalsPart(*text) - 1, 0) : 0;
}

} // namespace

OrvalPluginQORAUI::OrvalPluginQORAUI(QWidget* parent) : QWidget(parent) {}

OrvalPluginQORAUI::OrvalPluginQORAUI(const QRectF& frame, double parentBoundsHeight, QWidget* parent)
    : QWidget(parent), m_frame(frame)
{
    // The given frame is also kept in m_frame, so the parts are laid out by its exact size and not
    // by the widget's whole-number size.
    ControlFrame::place(this, frame, parentBoundsHeight);
}

OrvalPluginQORAUI::~OrvalPluginQORAUI() = default;

void OrvalPluginQORAUI::setTextMeasure(TextMeasure measure)
{
    // Slider end labels take their width while they are built, so a new measure shows from the
    // next build on and leaves existing labels as they are.
    textMeasure() = std::move(measure);
}

// ---- building ----

void OrvalPluginQORAUI::setControlDictionaryPluginBundle(const ControlDescription& description,
                                                         const Platform::Bundle& bundle)
{
    // Nothing is built here; the stored description and bundle take effect with the next
    // updateControl.
    control_dictionary = description;
    m_bundle = bundle;
}

void OrvalPluginQORAUI::setControlDictionary(const ControlDescription& description)
{
    // The bundle stays as it was, so a following updateControl uses the same translations and
    // icons.
    control_dictionary = description;
}

void OrvalPluginQORAUI::createControls(const ControlDescription& description)
{
    // The null pane name selects the description's own text as the title instead of a pane's text.
    createControlsPaneName(description, QString());
}

void OrvalPluginQORAUI::updateControl(const QString& paneName)
{
    // The description passed here is the member itself, so the assignment at the start of the
    // build copies it onto itself and changes nothing.
    createControlsPaneName(control_dictionary, paneName);
}

void OrvalPluginQORAUI::updateControl()
{
    createControls(control_dictionary);
}

QString OrvalPluginQORAUI::lookedUp(const std::optional<QString>& key) const
{
    if (!key)
        return u""_s;
    // Without a bundle the key itself is shown, so a control can be built before translations are
    // at hand.
    return m_bundle ? m_bundle->localizedString(*key, OptionControlKeys::kUITable) : *key;
}

QString OrvalPluginQORAUI::iconPath(const QString& name) const
{
    // Without a bundle the path is null. A QPixmap made from it is null too, which is what the
    // builders test before they add an icon.
    return m_bundle ? m_bundle->pathForResource(name, u"png"_s) : QString();
}

void OrvalPluginQORAUI::place(QWidget* widget, const QRectF& frame)
{
    // The height must be the one the builders started from, not the shrinking g.H, or the parts
    // would shift as rows are used up.
    ControlFrame::place(widget, frame, m_frame ? m_frame->height() : height());
}

QLabel* OrvalPluginQORAUI::makeLabel(const QString& labelText, const QRectF& frame)
{
    // Labels take no input; they stay enabled so that their colour tells the control's state.
    auto* label = new QLabel(labelText, this);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    place(label, frame);
    return label;
}

QLabel* OrvalPluginQORAUI::makeImageView(const QPixmap& image, const QRectF& frame)
{
    auto* view = new QLabel(this);
    // A null image is accepted and gives a blank view that still exists. Builders that want no
    // view at all test the image first.
    view->setPixmap(image);
    place(view, frame);
    return view;
}

bool OrvalPluginQORAUI::decimalComma() const
{
    return isDecimalCommaLanguage();
}

QString OrvalPluginQORAUI::choiceText(qsizetype index) const
{
    const auto& choices = control_dictionary.choices;
    // A null string answers both a description without choices and an index outside them, so
    // callers can pass an index of -1 for no selection.
    if (!choices || index < 0 || index >= qsizetype(choices->size()))
        return QString();
    return (*choices)[size_t(index)].text.value_or(QString());
}

void OrvalPluginQORAUI::createControlsPaneName(const ControlDescription& description, const QString& paneName)
{
    // The copy comes first because the builders read control_dictionary and not the argument. The
    // reference d stays valid only while the member is not replaced during the build.
    control_dictionary = description;
    const ControlDescription& d = control_dictionary;
    Geometry g;
    g.W = m_frame ? m_frame->width() : width();
    g.H = m_frame ? m_frame->height() : height();
    isEnableIcon = false;
    isEnableSpread = false;

    // A pane can give the same control another title: its entry in paneTexts wins, and a pane
    // without an entry falls back to the common text.
    const std::optional<QString> titleKey =
        !paneName.isEmpty() && d.paneTexts.contains(paneName) ? std::optional(d.paneTexts.value(paneName)) : d.text;
    const QString titleString = lookedUp(titleKey);
    const QString headString = lookedUp(d.headText);
    slider_mix_text = d.minIconText.value_or(QString());
    slider_max_text = d.maxIconText.value_or(QString());
    m_disableForPDE = d.disableForPDE;
    conflict_dictionary = d.conflict;
    unrestorable_conflict_dictionary = d.unrestorableConflict;
    condition_dictionary = d.condition;
    logical_sum_condition_dictionary = d.logicalSumCondition;
    cooperation_dictionary = d.cooperation;
    hide_dictionary = d.hide;
    qorakeyword = d.mainKeyword.value_or(QString());
    if (d.textForMessage) {
        const QString message = lookedUp(d.textForMessage);
        // An empty translation falls back to the raw key, so a message about this option still has
        // a name to show.
        keyword_text = message.isEmpty() ? *d.textForMessage : message;
    } else {
        keyword_text = titleString;
    }
    // The line count is needed before buildGroup and buildCheckBox, which derive icon and box
    // heights from it.
    line_count = getLineCount(titleString);

    isEnableIcon = d.flag(d.isEnabledIcon);
    isEnableSpread = d.flag(d.isEnableSpread);
    isEnableButton = d.flag(d.isEnabledButton);

    // This runs before the other builders because a group title takes the top row and lowers g.H
    // for everything below it.
    buildGroup(g);
    g.indent = d.flag(d.isParagraph) ? 18 : 0;
    // No head text means no head column. Otherwise the description's width applies, or 36 when it
    // gives none; a width that is not a number becomes 0, which leaves the head label out as well.
    g.headWidth = headString.isEmpty()                             ? 0
                  : d.headTextWidth && !d.headTextWidth->isEmpty() ? d.headTextWidth->toInt()
                                                                   : 36;
    g.titled = !titleString.isEmpty();
    // A check box carries its title itself, and a number field places its labels beside its larger
    // icon, so both are left out here.
    if (d.kind != ControlKind::CheckBox && d.kind != ControlKind::TextFieldNumber)
        buildLabels(g, titleString, headString);

    switch (d.kind) {
    case ControlKind::PopupButton:
        buildPopupButton(g);
        break;
    case ControlKind::CheckBox:
        buildCheckBox(g, titleString);
        break;
    case ControlKind::RadioButton:
    case ControlKind::HRadioButton:
        buildRadioButtons(g);
        break;
    case ControlKind::Slider:
        buildSlider(g);
        break;
    case ControlKind::TextFieldNumber:
        buildNumberField(g, titleString, headString);
        break;
    case ControlKind::TextFieldText:
    case ControlKind::SecureTextFieldText:
        buildTextField(g);
        break;
    case ControlKind::DatePicker:
        buildDatePickers(g);
        break;
    case ControlKind::Other:
        break;
    }
    // Hiding, child controls and the default come last, when the control's own widgets exist. The
    // children receive the height left after a group title and a slider have taken their rows.
    applyHiding();
    buildChildControls(g.W, g.H, paneName);
    setDefault();
}

void OrvalPluginQORAUI::buildGroup(Geometry& g)
{
    const ControlDescription& d = control_dictionary;
    // Check boxes and radio rows with icons of their own put them in the same left column, so the
    // group icon would lie on top of them.
    const bool ownIcons = isEnableIcon && (d.kind == ControlKind::CheckBox || isRadio(d.kind));
    if (d.flag(d.isGroupMain) && !ownIcons) {
        const QPixmap image(iconPath(d.groupIcon.value_or(u"group_icon"_s)));
        if (!image.isNull()) {
            icon_group = image;
            // The icon is centred on a title of several lines. With two lines the box covers the
            // top 48 points and the icon starts at H - 36, which leaves 12 points above and below
            // it.
            const double y = d.kind == ControlKind::CheckBox ? g.H - 12 * (line_count + 1) : g.H - kRow;
            icon_imageview_group = makeImageView(icon_group, {0, y, kRow, kRow});
        }
    }
    if (d.groupTitle) {
        groupTitleText = makeLabel(lookedUp(d.groupTitle), {24, g.H - kRow, g.W - 24, 20});
        // The group icon was placed before this step, so it stands beside the group title and not
        // beside the row below.
        g.H -= kRow;
    }
}

void OrvalPluginQORAUI::buildLabels(const Geometry& g, const QString& titleString, const QString& headString)
{
    const ControlDescription& d = control_dictionary;
    // The first 24 points are kept free for an icon, whether or not there is one, so that the
    // titles of neighbouring controls line up.
    const double x = g.indent + 24;
    if (g.titled) {
        if (d.headTitleText && !d.headTitleText->isEmpty() && g.headWidth != 0)
            headTitleText = makeLabel(*d.headTitleText, {x, g.H - kRow, g.headWidth, 20});
        titleText = makeLabel(titleString, {g.headWidth + x, g.H - kRow, g.W - (g.headWidth + x), 20});
    }
    // The head text stands beside the input, which is the second row under a title and the first
    // row without one.
    if (g.headWidth != 0)
        headText = makeLabel(headString, {x, g.titled ? g.H - 48 : g.H - kRow, g.headWidth, 20});
}

void OrvalPluginQORAUI::buildPopupButton(const Geometry& g)
{
    popupButton = new QComboBox(this);
    const double x = g.headWidth + g.indent + 24;
    place(popupButton, {x, g.rowY(), g.W - x, kRow});
    // The items are filled in before the action is connected and before the key filter is
    // installed, so building cannot set off either.
    rebuildPopupItems(isEnableIcon);
    // QComboBox emits activated for choices made by the user, not for setCurrentIndex, so setting
    // a value from code does not run the action.
    connect(popupButton, &QComboBox::activated, this, [this] { popupButtonAction(); });
    popupButton->installEventFilter(this);
}

void OrvalPluginQORAUI::buildCheckBox(const Geometry& g, const QString& titleString)
{
    const ControlDescription& d = control_dictionary;
    // The description's defchoice wins over defaultValue; the other builders follow the same
    // order.
    const QString initial = d.defchoice ? *d.defchoice : d.defaultValue.value_or(QString());
    if (isEnableIcon) {
        icon_true = QPixmap(iconPath(qorakeyword + u"_True"_s));
        icon_false = QPixmap(iconPath(qorakeyword + u"_False"_s));
        // Both icons share one frame, so one of them has to be hidden at a time; setIconImage
        // picks by state.
        const QRectF frame{0, g.H - 12 * (line_count + 1), kRow, kRow};
        icon_imageview_true = makeImageView(icon_true, frame);
        icon_imageview_false = makeImageView(icon_false, frame);
        // The first choice stands for on and the second for off. A default that matches neither
        // leaves the icons untouched here.
        if (initial == d.choiceAt(0))
            setIconImage(true);
        else if (initial == d.choiceAt(1))
            setIconImage(false);
    }
    checkbox = new QCheckBox(titleString, this);
    // The box grows by a row for each title line: a title with one line break gets 48 points.
    place(checkbox, {g.indent + 24, g.H - kRow * line_count, g.W - 24 - g.indent, kRow * line_count});
    setCheckBoxState(initial == u"True"_s);
    // The clicked signal comes from the user and not from setChecked, so setting the state from
    // code does not run the action.
    connect(checkbox, &QCheckBox::clicked, this, [this] { checkboxAction(); });
}

void OrvalPluginQORAUI::buildRadioButtons(const Geometry& g)
{
    if (isEnableIcon) {
        const QPixmap image(iconPath(qorakeyword + u"_default"_s));
        if (!image.isNull()) {
            icon_group = image;
            icon_imageview_group = makeImageView(icon_group, {0, g.H - kRow, kRow, kRow});
        }
    }
    // The lower bound of 0 keeps the loop away from choices when the description has none, as the
    // optional is then empty.
    const qsizetype n = std::max<qsizetype>(control_dictionary.choiceCount(), 0);
    radioButtonMatrix = new QWidget(this);
    const double height = kRow * double(n);
    // Three choices under a title take the frame from H - 96 to H - 24, directly below the title
    // row.
    place(radioButtonMatrix, {24, g.titled ? g.H - kRow - height : g.H - height, g.W - 24, height});
    radioButtonGroup = new QButtonGroup(radioButtonMatrix);
    for (qsizetype i = 0; i < n; ++i) {
        auto* cell = new QRadioButton(lookedUp((*control_dictionary.choices)[size_t(i)].text), radioButtonMatrix);
        // Inside the matrix y runs downward as usual in Qt, so the cells are set directly and not
        // through place; the first choice is on top.
        cell->setGeometry(0, int(kRow * double(i)), int(g.W - 24), int(kRow));
        // The button's id is its choice index, which lets a checked id be turned into a choice
        // without a search.
        radioButtonGroup->addButton(cell, int(i));
    }
    connect(radioButtonGroup, &QButtonGroup::idClicked, this, [this] { radioButtonAction(); });
}

void OrvalPluginQORAUI::buildSlider(Geometry& g)
{
    const ControlDescription& d = control_dictionary;
    if (isEnableIcon) {
        const QString lowPath = d.icon ? iconPath(*d.icon) : QString();
        if (!lowPath.isEmpty()) {
            // A description with one common icon shows it at the low end alone. When its path is
            // empty, separate icons for the two ends are used.
            min_icon = getIconImage(lowPath);
        } else {
            min_icon = getIconImage(iconPath(d.minIcon.value_or(QString())));
            max_icon = getIconImage(iconPath(d.maxIcon.value_or(QString())));
            icon_imageview_slider_max = makeImageView(max_icon, {g.W - 44, g.H - 42, kRow, kRow});
        }
        icon_imageview_slider_min = makeImageView(min_icon, {24, g.H - 42, kRow, kRow});
    }
    slider = new QSlider(Qt::Horizontal, this);
    // The slider starts at 48 and is 92 points narrower than the view, so it ends at W - 44,
    // exactly where the icon of the high end begins.
    const double sliderWidth = g.W - 92;
    place(slider, {48, g.H - 50, sliderWidth, 30});
    slider->setTickPosition(QSlider::TicksBelow);
    const qsizetype n = std::max<qsizetype>(d.choiceCount(), 0);
    if (n > 0) {
        // With choices the slider's value is a choice index: four choices give the values 0 to 3.
        slider->setRange(0, int(n - 1));
        slider->setTickInterval(1);
        // One choice has no step between ticks.
        const double step = n > 1 ? std::trunc((sliderWidth - 13) / double(n - 1)) : 0;
        for (qsizetype i = 0; i < n; ++i) {
            const ControlChoice& choice = (*d.choices)[size_t(i)];
            options_key << choice.choice;
            options_text << choice.text.value_or(QString());
            QString tick = choice.text.value_or(QString());
            if (tick.size() == 1)
                tick.prepend(u' ');
            // With W at 300 the slider is 208 wide. Four choices give a step of 195 / 3 = 65, so
            // the labels start at 48, 113, 178 and 243.
            sliderLavelTextArray << makeLabel(tick, {48 + double(i) * step, g.H - 48 * 1.4, 40, 20});
        }
    } else {
        const int minimum = d.min ? PlistValue(*d.min).toInt() : 0;
        const int maximum = d.max ? PlistValue(*d.max).toInt() : 100;
        const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
        // The range is set before the value because QSlider clamps a value to the range in force,
        // which is 0 to 99 at first.
        slider->setRange(minimum, maximum);
        slider->setTickInterval(tickIntervalSpanning(maximum - minimum));
        slider->setValue(initial ? PlistValue(*initial).toInt() : 50);
    }
    // Connected after the initial value is set, so that building does not count as a user's
    // change. Unlike clicked, valueChanged also fires for later changes from code.
    connect(slider, &QSlider::valueChanged, this, [this] { sliderAction(); });
    // The end labels stand a row lower, and since g is passed by reference the child controls
    // start below them too.
    g.H -= kRow;
    const QString low = lookedUp(d.minIconText);
    const QString high = lookedUp(d.maxIconText);
    const double lowWidth = measured(low);
    const double highWidth = measured(high);
    sliderStartLavelText = makeLabel(low, {g.indent + 12, g.H - kRow * 1.4, lowWidth, 20});
    sliderStartLavelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The frame is exactly as wide as the measured text and ends at W, so a too narrow measure
    // would cut the text off.
    sliderEndLavelText = makeLabel(high, {g.W - highWidth, g.H - kRow * 1.4, highWidth, 20});
    sliderEndLavelText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void OrvalPluginQORAUI::buildNumberField(const Geometry& g, const QString& titleString, const QString& headString)
{
    const ControlDescription& d = control_dictionary;
    // The field is sized for the longer limit at 7 points a character: limits of 1 and 999 give 7
    // * 3 + 14 = 35 points. If a limit is missing, the width is 100.
    const double fieldWidth = d.min && d.max ? 7 * double(std::max(d.min->size(), d.max->size())) + 14 : 100;
    if (isEnableIcon) {
        const QPixmap image(iconPath(qorakeyword));
        if (!image.isNull())
            makeImageView(image, {24, g.H - 48, 48, 48});
    }
    // The icon column is reserved by the flag and not by the image, so the fields keep their place
    // when the icon cannot be loaded.
    const double column = isEnableIcon ? 48 : 0;
    const double x = g.indent + column + 24;
    if (g.titled) {
        if (d.headTitleText && !d.headTitleText->isEmpty() && g.headWidth != 0)
            headTitleText = makeLabel(*d.headTitleText, {x, g.H - kRow, g.headWidth, 20});
        titleText = makeLabel(titleString, {g.headWidth + x, g.H - kRow, g.W - 24 - g.indent - g.headWidth, 20});
    }
    const double row = g.rowY();
    if (g.headWidth != 0)
        headText = makeLabel(headString, {x, row, g.headWidth, 20});

    text = new QORATextField(this);
    place(text, {g.headWidth + x, row, fieldWidth, kRow});
    stepper = new ArrowsOnlyStepper(this);
    place(stepper, {g.headWidth + x + fieldWidth, row, kRow, kRow});
    // The description follows the field and its 24 point stepper and takes the rest of the row.
    const double descX = g.headWidth + x + fieldWidth + 24;
    descText = makeLabel(QString(), {descX, row, g.W - descX, kRow});

    text->setKeyword(qorakeyword);
    text->setStringValue(u"1"_s);
    text->setNum(true);
    // QLineEdit emits textEdited for typing and not for setText, so filling the field from code
    // does not run this handler. The stepper is brought in line later, when editing ends.
    connect(text, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(text, &QORATextField::editingEnded, this, [this] { stepperFollowsField(); });

    double step = 1;
    // The finer of the two limits sets the step: one decimal gives 0.1, two give 0.01 and three or
    // more give 0.001. Without a point in either limit the step stays 1 and the unit is left
    // alone.
    if (d.min.value_or(QString()).contains(u'.') || d.max.value_or(QString()).contains(u'.')) {
        const qsizetype decimals = std::max(decimalsAfterPoint(d.min), decimalsAfterPoint(d.max));
        const quint32 unit = decimals > 2 ? 5 : decimals == 2 ? 4 : 3;
        step = decimals > 2 ? 0.001 : decimals == 2 ? 0.01 : 0.1;
        text->setUnit(unit);
    }
    const double maximum = EntryFieldRules::numberOf(d.max.value_or(QString()));
    const double minimum = EntryFieldRules::numberOf(d.min.value_or(QString()));
    text->setMax(maximum);
    text->setMin(minimum);

    const QSignalBlocker blocker(stepper);
    // QDoubleSpinBox rounds its range and value to the decimals in force, two by default, so a
    // step of 0.001 would be rounded away without this.
    stepper->setDecimals(3);
    // The range has to be in place before setValue, which clamps: under the default upper bound of
    // 99.99 an initial 150 would be lost.
    stepper->setRange(minimum, maximum);
    const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
    text->setStringValue(initial.value_or(u""_s));
    stepper->setSingleStep(step);
    stepper->setAccelerated(true);
    stepper->setWrapping(false);
    // The value is read back from the field and not from the description, so the stepper starts
    // from the text the field really holds.
    stepper->setValue(EntryFieldRules::numberOf(text->text()));
    connect(stepper, &QDoubleSpinBox::valueChanged, this, [this] { stepperAction(); });

    QString description = d.descText.value_or(u""_s);
    // The placeholders are filled in only when both limits have a text; otherwise the description
    // is shown as it stands.
    if (description.contains(u"%@"_s) && !d.min.value_or(QString()).isEmpty() && !d.max.value_or(QString()).isEmpty())
        description = Platform::cocoaFormat(description, *d.min, *d.max);
    // This comes after the limits are filled in so that their points are turned as well: 0.5 is
    // shown as 0,5.
    if (decimalComma())
        description.replace(u'.', u',');
    descText->setText(description);
}

void OrvalPluginQORAUI::buildTextField(const Geometry& g)
{
    const ControlDescription& d = control_dictionary;
    const double reserve = isEnableButton ? 104 : 0;
    text = d.kind == ControlKind::SecureTextFieldText ? new QORASecureTextField(this) : new QORATextField(this);
    const double x = g.headWidth + g.indent + 24;
    // With a button the field ends at W - 119, 4 points before the button at W - 115. Without one
    // it ends at W - 15.
    const QRectF frame{x, g.rowY(), g.W - x - 15 - reserve, kRow};
    place(text, frame);
    text->setKeyword(qorakeyword);
    text->setNum(false);
    const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
    text->setStringValue(initial.value_or(u""_s));
    // The cap keeps a huge limit from wrapping round to a small one in the conversion to 32 bits.
    // A missing, zero or negative limit becomes 256.
    text->setDigit(d.maxDigit && *d.maxDigit > 0 ? quint32(std::min<qint64>(*d.maxDigit, 0xFFFFFFFF)) : 256);
    text->setUnit(EntryFieldRules::unitOfTextType(d.textType.value_or(QString())));
    if (isEnableButton) {
        button = new QPushButton(lookedUp(d.buttonText), this);
        place(button, {g.W - 115, std::trunc(frame.y()), 110, kRow});
        connect(button, &QPushButton::clicked, this, [this] { buttonAction(); });
    }
}

void OrvalPluginQORAUI::buildDatePickers(const Geometry& g)
{
    const ControlDescription& d = control_dictionary;
    const double offset = g.titled ? kRow : 0;
    const double x0 = g.headWidth + g.indent;
    // Four widgets show one moment: date and time fields in a row, with a calendar and a larger
    // time field below. The time fields hold a full date and time behind their format, so the same
    // limits suit them.
    auto* date = new QDateTimeEdit(this);
    date->setDisplayFormat(u"yyyy/MM/dd"_s);
    place(date, {x0 + 46, g.H - kRow - offset, 110, kRow});
    auto* time = new QDateTimeEdit(this);
    time->setDisplayFormat(u"HH:mm"_s);
    place(time, {x0 + 196, g.H - kRow - offset, 95, kRow});
    auto* calendar = new QCalendarWidget(this);
    place(calendar, {x0 + 24, g.H - kRow - 155 - offset, 155, 155});
    auto* clock = new QDateTimeEdit(this);
    clock->setDisplayFormat(u"HH:mm"_s);
    place(clock, {x0 + 179, g.H - kRow - 130 - offset, 130, 130});
    datePickers = {date, time, calendar, clock};

    const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
    for (QDateTimeEdit* edit : {date, time, clock}) {
        // Setting a limit can move the widget's value, and the blocker keeps that from being
        // reported as a change. It ends with each pass of the loop.
        const QSignalBlocker blocker(edit);
        if (d.min)
            edit->setMinimumDateTime(datePickerDictionaryValueToDate(*d.min));
        if (d.max)
            edit->setMaximumDateTime(datePickerDictionaryValueToDate(*d.max));
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, edit] { datePickerAction(edit); });
    }
    {
        const QSignalBlocker blocker(calendar);
        if (d.min)
            calendar->setMinimumDate(datePickerDictionaryValueToDate(*d.min).date());
        if (d.max)
            calendar->setMaximumDate(datePickerDictionaryValueToDate(*d.max).date());
    }
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar] { datePickerAction(calendar); });
    // The default comes after the limits so that it is applied within them. The null widget means
    // that none of the four was the origin of the date.
    if (initial)
        setDatePickersDate(datePickerDictionaryValueToDate(*initial), nullptr);
}

void OrvalPluginQORAUI::controlRemoveAll()
{
    // Only direct children are listed, because deleting one also deletes its descendants; a deeper
    // list would keep pointers to widgets already gone. The radio buttons and their group go with
    // radioButtonMatrix in this way.
    const QList<QWidget*> parts = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        delete *it;
    // The pointers are cleared because other methods and the accessors take a null pointer to mean
    // that the part does not exist.
    icon_imageview_group = groupTitleText = titleText = descText = headText = headTitleText = nullptr;
    sliderStartLavelText = sliderEndLavelText = icon_imageview_true = icon_imageview_false = nullptr;
    icon_imageview_slider_min = icon_imageview_slider_max = nullptr;
    checkbox = nullptr;
    popupButton = nullptr;
    radioButtonMatrix = nullptr;
    radioButtonGroup = nullptr;
    text = nullptr;
    stepper = nullptr;
    slider = nullptr;
    button = nullptr;
    datePickers.clear();
    sliderLavelTextArray.clear();
    child_controls.clear();
    // The bundle goes too, while control_dictionary is kept. A rebuild through updateControl
    // therefore needs setBundle first, or it shows raw keys and no icons.
    m_bundle.reset();
    old_value = QString();
    theNameOfEnabledKey.clear();
    theNameOfDisabledKey.clear();
    conflict_dictionary.reset();
    unrestorable_conflict_dictionary.reset();
    condition_dictionary.reset();
    logical_sum_condition_dictionary.reset();
    cooperation_dictionary.reset();
    hide_dictionary.reset();
}

quint32 OrvalPluginQORAUI::getLineCount(const QString& lines)
{
    // Lines are separated by carriage returns, not line feeds. An empty title still counts as one
    // line, so the heights derived from the count are never zero.
    return quint32(lines.count(u'\r')) + 1;
}

QPixmap OrvalPluginQORAUI::getIconImage(const QString& path)
{
    const QPixmap file(path);
    if (path.isEmpty() || file.isNull())
        return QPixmap();
    // Small images are returned at their own size and not enlarged. Larger ones are drawn into a
    // 16 by 16 square without keeping their proportions, so 32 by 20 becomes 16 by 16.
    if (file.width() <= kIconSide && file.height() <= kIconSide)
        return file;
    QPixmap icon(kIconSide, kIconSide);
    // A new QPixmap has undefined contents, so it is cleared before an image with transparent
    // areas is drawn over it.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(QRect(0, 0, kIconSide, kIconSide), file);
    return icon;
}
