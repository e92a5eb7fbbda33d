#include "OptionControls/OrvalPluginQORAUI.h"

#include "Common/DecimalCommaLanguage.h"
#include "Common/NotifyUnit.h"
#include "Common/Windows/ControlUtil.h"
#include "OptionControls/ControlFrame.h"
#include "OptionControls/EntryFieldRules.h"
#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/QORASecureTextField.h"
#include "OptionControls/QORATextField.h"
#include "Platform/Clock.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The height of one row, and the size of an icon drawn in a pop-up item or beside a slider.
constexpr double kRow = 24;
constexpr int kIconSide = 16;
const QString kLogicalSumCondition = u"logical_sum_condition"_s;

std::optional<PlistDict>& tempPrintOption()
{
    static std::optional<PlistDict> options;
    return options;
}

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

bool startsWithTextField(const std::optional<QString>& type)
{
    return type && (type->startsWith(u"TextField"_s) || type->startsWith(u"SecureTextField"_s));
}

bool isRadio(ControlKind kind)
{
    return kind == ControlKind::RadioButton || kind == ControlKind::HRadioButton;
}

// The characters from the first "." to the end; -1 without one.
qsizetype decimalsPart(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? -1 : text.size() - point;
}

qsizetype decimalsAfterPoint(const std::optional<QString>& text)
{
    return text ? std::max<qsizetype>(decimalsPart(*text) - 1, 0) : 0;
}

} // namespace

OrvalPluginQORAUI::OrvalPluginQORAUI(QWidget* parent) : QWidget(parent) {}

OrvalPluginQORAUI::OrvalPluginQORAUI(const QRectF& frame, double parentBoundsHeight, QWidget* parent)
    : QWidget(parent), m_frame(frame)
{
    ControlFrame::place(this, frame, parentBoundsHeight);
}

OrvalPluginQORAUI::~OrvalPluginQORAUI() = default;

void OrvalPluginQORAUI::setTextMeasure(TextMeasure measure)
{
    textMeasure() = std::move(measure);
}

// ---- building ----

void OrvalPluginQORAUI::setControlDictionaryPluginBundle(const ControlDescription& description,
                                                         const Platform::Bundle& bundle)
{
    control_dictionary = description;
    m_bundle = bundle;
}

void OrvalPluginQORAUI::setControlDictionary(const ControlDescription& description)
{
    control_dictionary = description;
}

void OrvalPluginQORAUI::createControls(const ControlDescription& description)
{
    createControlsPaneName(description, QString());
}

void OrvalPluginQORAUI::updateControl(const QString& paneName)
{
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
    return m_bundle ? m_bundle->localizedString(*key, OptionControlKeys::kUITable) : *key;
}

QString OrvalPluginQORAUI::iconPath(const QString& name) const
{
    return m_bundle ? m_bundle->pathForResource(name, u"png"_s) : QString();
}

void OrvalPluginQORAUI::place(QWidget* widget, const QRectF& frame)
{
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
    if (!choices || index < 0 || index >= qsizetype(choices->size()))
        return QString();
    return (*choices)[size_t(index)].text.value_or(QString());
}

void OrvalPluginQORAUI::createControlsPaneName(const ControlDescription& description, const QString& paneName)
{
    control_dictionary = description;
    const ControlDescription& d = control_dictionary;
    Geometry g;
    g.W = m_frame ? m_frame->width() : width();
    g.H = m_frame ? m_frame->height() : height();
    isEnableIcon = false;
    isEnableSpread = false;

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
        keyword_text = message.isEmpty() ? *d.textForMessage : message;
    } else {
        keyword_text = titleString;
    }
    line_count = getLineCount(titleString);

    isEnableIcon = d.flag(d.isEnabledIcon);
    isEnableSpread = d.flag(d.isEnableSpread);
    isEnableButton = d.flag(d.isEnabledButton);

    buildGroup(g);
    g.indent = d.flag(d.isParagraph) ? 18 : 0;
    g.headWidth = headString.isEmpty()                             ? 0
                  : d.headTextWidth && !d.headTextWidth->isEmpty() ? d.headTextWidth->toInt()
                                                                   : 36;
    g.titled = !titleString.isEmpty();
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
    applyHiding();
    buildChildControls(g.W, g.H, paneName);
    setDefault();
}

void OrvalPluginQORAUI::buildGroup(Geometry& g)
{
    const ControlDescription& d = control_dictionary;
    const bool ownIcons = isEnableIcon && (d.kind == ControlKind::CheckBox || isRadio(d.kind));
    if (d.flag(d.isGroupMain) && !ownIcons) {
        const QPixmap image(iconPath(d.groupIcon.value_or(u"group_icon"_s)));
        if (!image.isNull()) {
            icon_group = image;
            const double y = d.kind == ControlKind::CheckBox ? g.H - 12 * (line_count + 1) : g.H - kRow;
            icon_imageview_group = makeImageView(icon_group, {0, y, kRow, kRow});
        }
    }
    if (d.groupTitle) {
        groupTitleText = makeLabel(lookedUp(d.groupTitle), {24, g.H - kRow, g.W - 24, 20});
        g.H -= kRow;
    }
}

void OrvalPluginQORAUI::buildLabels(const Geometry& g, const QString& titleString, const QString& headString)
{
    const ControlDescription& d = control_dictionary;
    const double x = g.indent + 24;
    if (g.titled) {
        if (d.headTitleText && !d.headTitleText->isEmpty() && g.headWidth != 0)
            headTitleText = makeLabel(*d.headTitleText, {x, g.H - kRow, g.headWidth, 20});
        titleText = makeLabel(titleString, {g.headWidth + x, g.H - kRow, g.W - (g.headWidth + x), 20});
    }
    if (g.headWidth != 0)
        headText = makeLabel(headString, {x, g.titled ? g.H - 48 : g.H - kRow, g.headWidth, 20});
}

void OrvalPluginQORAUI::buildPopupButton(const Geometry& g)
{
    popupButton = new QComboBox(this);
    const double x = g.headWidth + g.indent + 24;
    place(popupButton, {x, g.rowY(), g.W - x, kRow});
    rebuildPopupItems(isEnableIcon);
    connect(popupButton, &QComboBox::activated, this, [this] { popupButtonAction(); });
}

void OrvalPluginQORAUI::rebuildPopupItems(bool withIcons)
{
    const QSignalBlocker blocker(popupButton);
    popupButton->clear();
    if (popupButtonArray) {
        for (const TitleValue& pair : *popupButtonArray)
            popupButton->addItem(pair.first);
    } else if (control_dictionary.choices) {
        for (const ControlChoice& choice : *control_dictionary.choices) {
            const QString title = lookedUp(choice.text);
            if (!title.isEmpty())
                popupButton->addItem(title);
            else if (choice.separator)
                popupButton->insertSeparator(popupButton->count());
        }
    }
    if (!withIcons)
        return;
    for (int i = 0; i < popupItemCount(); ++i) {
        const QPixmap icon = getIconImage(iconPath(qorakeyword + u'_' + popupValueAt(i)));
        if (!icon.isNull())
            popupButton->setItemIcon(i, icon);
    }
}

int OrvalPluginQORAUI::popupItemCount() const
{
    return popupButton ? popupButton->count() : 0;
}

QString OrvalPluginQORAUI::popupValueAt(int index) const
{
    if (popupButtonArray)
        return index >= 0 && index < popupButtonArray->size() ? popupButtonArray->at(index).second : QString();
    return control_dictionary.choiceAt(index);
}

void OrvalPluginQORAUI::buildCheckBox(const Geometry& g, const QString& titleString)
{
    const ControlDescription& d = control_dictionary;
    const QString initial = d.defchoice ? *d.defchoice : d.defaultValue.value_or(QString());
    if (isEnableIcon) {
        icon_true = QPixmap(iconPath(qorakeyword + u"_True"_s));
        icon_false = QPixmap(iconPath(qorakeyword + u"_False"_s));
        const QRectF frame{0, g.H - 12 * (line_count + 1), kRow, kRow};
        icon_imageview_true = makeImageView(icon_true, frame);
        icon_imageview_false = makeImageView(icon_false, frame);
        if (initial == d.choiceAt(0))
            setIconImage(true);
        else if (initial == d.choiceAt(1))
            setIconImage(false);
    }
    checkbox = new QCheckBox(titleString, this);
    place(checkbox, {g.indent + 24, g.H - kRow * line_count, g.W - 24 - g.indent, kRow * line_count});
    setCheckBoxState(initial == u"True"_s);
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
    const qsizetype n = std::max<qsizetype>(control_dictionary.choiceCount(), 0);
    radioButtonMatrix = new QWidget(this);
    const double height = kRow * double(n);
    place(radioButtonMatrix, {24, g.titled ? g.H - kRow - height : g.H - height, g.W - 24, height});
    radioButtonGroup = new QButtonGroup(radioButtonMatrix);
    for (qsizetype i = 0; i < n; ++i) {
        auto* cell = new QRadioButton(lookedUp((*control_dictionary.choices)[size_t(i)].text), radioButtonMatrix);
        cell->setGeometry(0, int(kRow * double(i)), int(g.W - 24), int(kRow));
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
            min_icon = getIconImage(lowPath);
        } else {
            min_icon = getIconImage(iconPath(d.minIcon.value_or(QString())));
            max_icon = getIconImage(iconPath(d.maxIcon.value_or(QString())));
            icon_imageview_slider_max = makeImageView(max_icon, {g.W - 44, g.H - 42, kRow, kRow});
        }
        icon_imageview_slider_min = makeImageView(min_icon, {24, g.H - 42, kRow, kRow});
    }
    slider = new QSlider(Qt::Horizontal, this);
    const double sliderWidth = g.W - 92;
    place(slider, {48, g.H - 50, sliderWidth, 30});
    slider->setTickPosition(QSlider::TicksBelow);
    const qsizetype n = std::max<qsizetype>(d.choiceCount(), 0);
    if (n > 0) {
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
            sliderLavelTextArray << makeLabel(tick, {48 + double(i) * step, g.H - 48 * 1.4, 40, 20});
        }
    } else {
        const int minimum = d.min ? PlistValue(*d.min).toInt() : 0;
        const int maximum = d.max ? PlistValue(*d.max).toInt() : 100;
        const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
        slider->setRange(minimum, maximum);
        slider->setTickInterval(std::max(1, (maximum - minimum) / 9));
        slider->setValue(initial ? PlistValue(*initial).toInt() : 50);
    }
    connect(slider, &QSlider::valueChanged, this, [this] { sliderAction(); });
    g.H -= kRow;
    const QString low = lookedUp(d.minIconText);
    const QString high = lookedUp(d.maxIconText);
    const double lowWidth = measured(low);
    const double highWidth = measured(high);
    sliderStartLavelText = makeLabel(low, {g.indent + 12, g.H - kRow * 1.4, lowWidth, 20});
    sliderStartLavelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sliderEndLavelText = makeLabel(high, {g.W - highWidth, g.H - kRow * 1.4, highWidth, 20});
    sliderEndLavelText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void OrvalPluginQORAUI::buildNumberField(const Geometry& g, const QString& titleString, const QString& headString)
{
    const ControlDescription& d = control_dictionary;
    const double fieldWidth = d.min && d.max ? 7 * double(std::max(d.min->size(), d.max->size())) + 14 : 100;
    if (isEnableIcon) {
        const QPixmap image(iconPath(qorakeyword));
        if (!image.isNull())
            makeImageView(image, {24, g.H - 48, 48, 48});
    }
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
    stepper = new QDoubleSpinBox(this);
    place(stepper, {g.headWidth + x + fieldWidth, row, kRow, kRow});
    const double descX = g.headWidth + x + fieldWidth + 24;
    descText = makeLabel(QString(), {descX, row, g.W - descX, kRow});

    text->setKeyword(qorakeyword);
    text->setStringValue(u"1"_s);
    text->setNum(true);
    connect(text, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(text, &QORATextField::editingEnded, this, [this] { stepperFollowsField(); });

    double step = 1;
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
    stepper->setDecimals(3);
    stepper->setRange(minimum, maximum);
    const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
    text->setStringValue(initial.value_or(u""_s));
    stepper->setSingleStep(step);
    stepper->setAccelerated(true);
    stepper->setWrapping(false);
    stepper->setValue(EntryFieldRules::numberOf(text->text()));
    connect(stepper, &QDoubleSpinBox::valueChanged, this, [this] { stepperAction(); });

    QString description = d.descText.value_or(u""_s);
    if (description.contains(u"%@"_s) && !d.min.value_or(QString()).isEmpty() && !d.max.value_or(QString()).isEmpty())
        description = Platform::cocoaFormat(description, *d.min, *d.max);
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
    const QRectF frame{x, g.rowY(), g.W - x - 15 - reserve, kRow};
    place(text, frame);
    text->setKeyword(qorakeyword);
    text->setNum(false);
    const std::optional<QString> initial = d.defchoice ? d.defchoice : d.defaultValue;
    text->setStringValue(initial.value_or(u""_s));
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
    if (initial)
        setDatePickersDate(datePickerDictionaryValueToDate(*initial), nullptr);
}

// The widgets the control shows, in building order; the boolean icons only when asked for.
QList<QWidget*> OrvalPluginQORAUI::displayedParts(bool withBooleanIcons) const
{
    QList<QWidget*> parts{icon_imageview_group};
    if (withBooleanIcons)
        parts << icon_imageview_true << icon_imageview_false;
    parts << groupTitleText << checkbox << popupButton << radioButtonMatrix << text << stepper << slider
          << sliderStartLavelText << sliderEndLavelText << icon_imageview_slider_min << icon_imageview_slider_max;
    for (QLabel* tick : sliderLavelTextArray)
        parts << tick;
    parts << button << titleText << descText << headText << headTitleText;
    return parts;
}

void OrvalPluginQORAUI::applyHiding()
{
    const ControlDescription& d = control_dictionary;
    if (d.flag(d.isTargetOnlyHidden)) {
        if (text)
            text->hide();
        for (QWidget* picker : std::as_const(datePickers))
            picker->hide();
    }
    if (!d.flag(d.isHidden))
        return;
    const QList<QWidget*> parts = displayedParts(false);
    for (QWidget* part : std::as_const(parts)) {
        if (part)
            part->hide();
    }
}

void OrvalPluginQORAUI::buildChildControls(double W, double H, const QString& paneName)
{
    const ControlDescription& d = control_dictionary;
    const QStringList names = decimalComma() && !d.otherControlsWW.isEmpty() ? d.otherControlsWW : d.otherControls;
    if (names.isEmpty())
        return;
    const QString path = getUIFilePath();
    const std::optional<UIDescription> ui = path.isEmpty() ? std::nullopt : UIDescription::readFile(path);
    child_controls.clear();
    if (!ui)
        return;
    static const ControlDescription missing;
    const auto entryOf = [&](qsizetype i) -> const ControlDescription& {
        const ControlDescription* entry = ui->control(names.at(i));
        return entry ? *entry : missing;
    };
    double offset = 72;
    double shift = 0;
    qsizetype columns = 1;
    qsizetype column = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const ControlDescription& entry = entryOf(i);
        if (entry.flag(entry.isParagraph))
            shift = 18;
        if (columns == 1) {
            qsizetype following = 0;
            while (i + following < names.size() && entryOf(i + following).flag(entryOf(i + following).holizontally))
                ++following;
            columns = 1 + following;
        }
        if (columns >= 2)
            ++column;
        if (i == 0 && columns == 1)
            offset += getControlHeight();
        const QRectF frame{double(column) * W / double(columns) + 8 * double(entry.indentCount.value_or(0)),
                           H - offset + shift, W, 72 - shift};
        auto* child = new OrvalPluginQORAUI(frame, m_frame ? m_frame->height() : height(), this);
        if (m_bundle)
            child->setControlDictionaryPluginBundle(entry, *m_bundle);
        else
            child->setControlDictionary(entry);
        child->updateControl(paneName);
        if (columns >= 2 && column + 1 >= columns) {
            columns = 1;
            column = 0;
        }
        if (i + 1 < names.size() && !entryOf(i + 1).flag(entryOf(i + 1).holizontally))
            offset += child->getControlHeight() + (entry.kind == ControlKind::Slider ? kRow : 0);
        child_controls << child;
    }
}

void OrvalPluginQORAUI::controlRemoveAll()
{
    const QList<QWidget*> parts = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        delete *it;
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

QString OrvalPluginQORAUI::getUIFilePath() const
{
    return m_bundle ? UIDescription::filePathForBundle(*m_bundle) : QString();
}

double OrvalPluginQORAUI::getControlHeight() const
{
    const ControlDescription& d = control_dictionary;
    const bool grouped = d.isGroupMain && !*d.isGroupMain && d.groupTitle;
    const bool hasTitle = d.text && !d.text->isEmpty();
    double height = 0;
    if (d.controlType == u"CheckBox"_s)
        height = kRow * line_count + (grouped ? kRow : 0);
    else if (startsWithTextField(d.controlType))
        height = (grouped ? 48 : kRow) + (hasTitle ? kRow : 0);
    else if (d.kind == ControlKind::PopupButton || d.kind == ControlKind::Slider)
        height = hasTitle ? 48 : kRow;
    else if (isRadio(d.kind))
        height = 20 * double(d.choiceCount()) + (hasTitle ? kRow : 0);
    else if (d.kind == ControlKind::DatePicker)
        height = hasTitle ? 203 : 179;
    if (height != 0 && d.blankLineCount.value_or(0) != 0)
        height += kRow * double(*d.blankLineCount);
    return height;
}

quint32 OrvalPluginQORAUI::getLineCount(const QString& lines)
{
    return quint32(lines.count(u'\r')) + 1;
}

QPixmap OrvalPluginQORAUI::getIconImage(const QString& path)
{
    const QPixmap file(path);
    if (path.isEmpty() || file.isNull())
        return QPixmap();
    if (file.width() <= kIconSide && file.height() <= kIconSide)
        return file;
    QPixmap icon(kIconSide, kIconSide);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(QRect(0, 0, kIconSide, kIconSide), file);
    return icon;
}

// ---- values ----

QString OrvalPluginQORAUI::getStringValue()
{
    const ControlDescription& d = control_dictionary;
    if (startsWithTextField(d.controlType)) {
        if (text) {
            m_value = text->text();
            if (d.kind == ControlKind::TextFieldNumber && decimalComma())
                m_value.replace(u',', u'.');
        }
    } else if (d.kind == ControlKind::CheckBox) {
        const qint64 state = checkBoxState();
        if (state == 1)
            m_value = d.choiceAt(0);
        else if (state == 0)
            m_value = d.choiceAt(1);
    } else if (d.kind == ControlKind::PopupButton) {
        // A pop-up without items, or an item beyond the choices, leaves the value as it was.
        const QString selected = popupButton ? popupValueAt(popupButton->currentIndex()) : QString();
        if (!selected.isNull())
            m_value = selected;
    } else if (isRadio(d.kind)) {
        const QList<QAbstractButton*> cells = radioButtons();
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            if (cells.at(i)->isChecked()) {
                m_value = d.choiceAt(i);
                break;
            }
        }
    } else if (d.kind == ControlKind::Slider && slider) {
        if (!options_key.isEmpty() || !options_text.isEmpty()) {
            if (slider->value() >= 0 && slider->value() < options_key.size())
                m_value = options_key.at(slider->value());
        } else {
            m_value = QString::number(slider->value());
        }
    } else if (d.kind == ControlKind::DatePicker && !datePickers.isEmpty()) {
        const auto* first = static_cast<QDateTimeEdit*>(datePickers.first());
        m_value = QString::number(first->dateTime().toSecsSinceEpoch());
    }
    return m_value;
}

void OrvalPluginQORAUI::setStringValue(const QString& newValue)
{
    const ControlDescription& d = control_dictionary;
    if (!newValue.isNull())
        m_value = newValue;
    if (d.otherControlsEnableChoice && !newValue.isNull())
        setEnabledChildControl(newValue == *d.otherControlsEnableChoice);
    if (d.kind == ControlKind::TextFieldNumber) {
        if (!text)
            return;
        QString shown = m_value;
        const QString current = text->text();
        if (!current.isNull() && !m_value.isNull() && decimalsPart(current) != decimalsPart(m_value))
            shown = EntryFieldRules::printed(EntryFieldRules::numberOf(m_value), text->unitFormat());
        if (decimalComma())
            shown.replace(u'.', u',');
        text->setStringValue(shown);
        stepperFollowsField();
    } else if (startsWithTextField(d.controlType)) {
        if (text)
            text->setStringValue(m_value);
    } else if (d.controlType && d.controlType->startsWith(u"CheckBox"_s)) {
        // Writing nil changes nothing.
        if (newValue.isNull())
            return;
        if (newValue == d.choiceAt(0))
            setCheckBoxState(true);
        else if (newValue == d.choiceAt(1))
            setCheckBoxState(false);
    } else if (d.kind == ControlKind::PopupButton) {
        int found = -1;
        for (int i = 0; i < popupItemCount() && found < 0; ++i) {
            if (!m_value.isNull() && popupValueAt(i) == m_value)
                found = i;
        }
        if (found < 0) {
            unsportValue = m_value;
        } else {
            unsportValue = QString();
            const QSignalBlocker blocker(popupButton);
            popupButton->setCurrentIndex(found);
        }
    } else if (isRadio(d.kind)) {
        if (radioButtonGroup)
            radioButtonGroup->setExclusive(false);
        bool matched = false;
        const QList<QAbstractButton*> cells = radioButtons();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool on = !m_value.isNull() && m_value == d.choiceAt(i);
            cells.at(i)->setChecked(on);
            matched = matched || on;
        }
        if (radioButtonGroup)
            radioButtonGroup->setExclusive(matched);
        unsportValue = matched ? QString() : m_value;
    } else if (d.kind == ControlKind::Slider && slider && !newValue.isNull()) {
        const QSignalBlocker blocker(slider);
        if (options_key.isEmpty())
            slider->setValue(PlistValue(newValue).toInt());
        else if (const qsizetype index = options_key.indexOf(newValue); index >= 0)
            slider->setValue(int(index));
    } else if (d.kind == ControlKind::DatePicker && !newValue.isNull()) {
        setDatePickersDate(QDateTime::fromSecsSinceEpoch(qint64(EntryFieldRules::numberOf(newValue))), nullptr);
    }
}

void OrvalPluginQORAUI::updateValue(const QString& newValue)
{
    if (m_value.isNull())
        m_value = newValue;
    if (m_value != newValue)
        setStringValue(newValue);
}

void OrvalPluginQORAUI::updateValueFont(const QString& newValue)
{
    if (m_value.isNull())
        m_value = newValue;
    setStringValue(newValue);
}

void OrvalPluginQORAUI::updateOldValue()
{
    const QString current = getStringValue();
    old_value = current.isNull() ? u"(null)"_s : current;
}

QString OrvalPluginQORAUI::getDefault() const
{
    const std::optional<QString>& value = control_dictionary.defaultValue;
    if (!value || value->isEmpty())
        return QString();
    return control_dictionary.kind == ControlKind::DatePicker ? datePickerDictionaryValueToStringValue(*value) : *value;
}

void OrvalPluginQORAUI::setDefault()
{
    const QString value = getDefault();
    if (!value.isNull())
        setStringValue(value);
    postKeywordNotification();
}

bool OrvalPluginQORAUI::updateWithPrintOption()
{
    const std::optional<PlistDict>& options = tempPrintOption();
    const PlistValue* value = options ? options->find(qorakeyword) : nullptr;
    if (!value)
        return false;
    setStringValue(value->toString());
    updateOldValue();
    return true;
}

void OrvalPluginQORAUI::setUpdateWithPrintOption(const std::optional<PlistDict>& options)
{
    tempPrintOption() = options;
}

void OrvalPluginQORAUI::setDoubleValue(double number)
{
    if (text)
        setStringValue(EntryFieldRules::printed(number, text->unitFormat()));
}

QString OrvalPluginQORAUI::getSelectedOptionText() const
{
    const ControlDescription& d = control_dictionary;
    if (d.controlType && d.controlType->startsWith(u"TextField"_s))
        return text ? text->text() : QString();
    if (d.kind == ControlKind::CheckBox && checkbox)
        return choiceText(checkbox->isChecked() ? 0 : 1);
    if (d.kind == ControlKind::PopupButton && popupButton)
        return popupButton->currentIndex() >= 0 ? popupButton->currentText() : QString();
    if (isRadio(d.kind)) {
        const QList<QAbstractButton*> cells = radioButtons();
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            if (cells.at(i)->isChecked())
                return choiceText(i);
        }
    }
    return QString();
}

QString OrvalPluginQORAUI::getOptionText(const QString& optionValue) const
{
    const ControlDescription& d = control_dictionary;
    if (d.kind == ControlKind::CheckBox)
        return choiceText(optionValue == u"True"_s ? 0 : 1);
    if (d.kind == ControlKind::PopupButton || isRadio(d.kind)) {
        const qsizetype n = std::max<qsizetype>(d.choiceCount(), 0);
        const bool last = isRadio(d.kind);
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype i = last ? n - 1 - k : k;
            if (d.choiceAt(i) == optionValue)
                return choiceText(i);
        }
    }
    return QString();
}

qint32 OrvalPluginQORAUI::getChoicesCount() const
{
    return qint32(control_dictionary.choiceCount());
}

void OrvalPluginQORAUI::updateMinMax(double minimum, double maximum)
{
    if (control_dictionary.kind != ControlKind::TextFieldNumber || !text)
        return;
    const QString low = EntryFieldRules::printed(minimum, text->unitFormat());
    const QString high = EntryFieldRules::printed(maximum, text->unitFormat());
    text->setMax(EntryFieldRules::numberOf(high));
    text->setMin(EntryFieldRules::numberOf(low));
    if (stepper) {
        const QSignalBlocker blocker(stepper);
        stepper->setRange(EntryFieldRules::numberOf(low), EntryFieldRules::numberOf(high));
    }
    const QString format = control_dictionary.descText.value_or(QString());
    if (descText && format.contains(u"%@"_s)) {
        QString description = Platform::cocoaFormat(format, low, high);
        if (decimalComma())
            description.replace(u'.', u',');
        descText->setText(description);
    }
}

QDateTime OrvalPluginQORAUI::datePickerDictionaryValueToDate(const QString& dateValue)
{
    if (dateValue.startsWith(u"now"_s)) {
        const QDateTime now = Platform::Clock::shared().now();
        return dateValue.size() > 3 ? now.addSecs(qint64(EntryFieldRules::numberOf(dateValue.mid(3)))) : now;
    }
    return QDateTime::fromSecsSinceEpoch(qint64(EntryFieldRules::numberOf(dateValue)));
}

QString OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(const QString& dateValue)
{
    return QString::number(datePickerDictionaryValueToDate(dateValue).toSecsSinceEpoch());
}

QList<QWidget*> OrvalPluginQORAUI::getDatePickers() const
{
    return datePickers;
}

void OrvalPluginQORAUI::setDatePickersDate(const QDateTime& date, QWidget* except)
{
    for (QWidget* picker : std::as_const(datePickers)) {
        if (picker == except)
            continue;
        const QSignalBlocker blocker(picker);
        if (auto* edit = qobject_cast<QDateTimeEdit*>(picker))
            edit->setDateTime(date);
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(picker))
            calendar->setSelectedDate(date.date());
    }
}

// ---- identity and rules ----

QList<OrvalPluginQORAUI*> OrvalPluginQORAUI::childControls() const
{
    QList<OrvalPluginQORAUI*> children;
    for (const QPointer<OrvalPluginQORAUI>& child : child_controls) {
        if (child)
            children << child;
    }
    return children;
}

OrvalPluginQORAUI* OrvalPluginQORAUI::getChildQORAUI(const QString& keyword) const
{
    for (OrvalPluginQORAUI* child : childControls()) {
        if (child->mainKeyword() == keyword)
            return child;
    }
    return nullptr;
}

QString OrvalPluginQORAUI::getMainKeywordType(const UIDescription& description, const QString& controlName)
{
    const ControlDescription* entry = description.control(controlName);
    if (entry && entry->choiceCount() == 2 &&
        (!entry->defchoice || *entry->defchoice == u"True"_s || *entry->defchoice == u"False"_s))
        return u"checkbox"_s;
    return u"unknown"_s;
}

QString OrvalPluginQORAUI::controlClass()
{
    return u"controlClass"_s;
}

// ---- enabling and hiding ----

QList<QWidget*> OrvalPluginQORAUI::inputParts() const
{
    QList<QWidget*> parts;
    for (QWidget* part : {static_cast<QWidget*>(checkbox), static_cast<QWidget*>(popupButton), radioButtonMatrix,
                          static_cast<QWidget*>(text), static_cast<QWidget*>(stepper), static_cast<QWidget*>(slider),
                          static_cast<QWidget*>(button)}) {
        if (part)
            parts << part;
    }
    return parts;
}

QList<QLabel*> OrvalPluginQORAUI::labelParts() const
{
    QList<QLabel*> labels;
    for (QLabel* label :
         {titleText, descText, headText, headTitleText, groupTitleText, sliderStartLavelText, sliderEndLavelText}) {
        if (label)
            labels << label;
    }
    return labels + sliderLavelTextArray;
}

bool OrvalPluginQORAUI::isEnabled() const
{
    const QList<QWidget*> parts = inputParts();
    return parts.isEmpty() || parts.first()->isEnabled();
}

bool OrvalPluginQORAUI::isHidden() const
{
    const QList<QWidget*> parts = inputParts();
    return parts.isEmpty() || parts.first()->isHidden();
}

void OrvalPluginQORAUI::setEnabled(bool enabled)
{
    for (QWidget* part : inputParts())
        part->setEnabled(enabled);
    for (QLabel* label : labelParts())
        setEnabledWithColor(label, enabled);
}

void OrvalPluginQORAUI::setEnabledFrom(bool enabled, const QString& source)
{
    if (enabled) {
        theNameOfDisabledKey.removeOne(source);
        if (theNameOfDisabledKey.isEmpty())
            setEnabled(true);
        return;
    }
    if (!theNameOfDisabledKey.contains(source))
        theNameOfDisabledKey << source;
    setEnabled(false);
}

void OrvalPluginQORAUI::setEnabledPositively(bool enabled, const QString& source)
{
    if (enabled) {
        if (!theNameOfEnabledKey.contains(source))
            theNameOfEnabledKey << source;
        setEnabledFrom(true, kLogicalSumCondition);
        return;
    }
    theNameOfEnabledKey.removeOne(source);
    if (theNameOfEnabledKey.isEmpty())
        setEnabledFrom(false, kLogicalSumCondition);
}

void OrvalPluginQORAUI::setEnabledByDictionary(const PlistDict& enabledByChoice)
{
    auto* model = popupButton ? qobject_cast<QStandardItemModel*>(popupButton->model()) : nullptr;
    if (control_dictionary.kind != ControlKind::PopupButton || !model)
        return;
    int firstEnabled = -1;
    for (int i = 0; i < model->rowCount(); ++i) {
        const bool enabled = enabledByChoice.value(popupValueAt(i)).toBool();
        model->item(i)->setEnabled(enabled);
        if (enabled && firstEnabled < 0)
            firstEnabled = i;
    }
    const int selected = popupButton->currentIndex();
    if (selected >= 0 && !model->item(selected)->isEnabled() && firstEnabled >= 0) {
        const QSignalBlocker blocker(popupButton);
        popupButton->setCurrentIndex(firstEnabled);
        popupButtonAction();
    }
}

void OrvalPluginQORAUI::setEnabledChildControl(bool enabled)
{
    for (OrvalPluginQORAUI* child : childControls())
        child->setEnabled(enabled);
}

void OrvalPluginQORAUI::setHidden(bool hidden)
{
    const QList<QWidget*> parts = displayedParts(true);
    for (QWidget* part : std::as_const(parts)) {
        if (part)
            part->setHidden(hidden);
    }
}

void OrvalPluginQORAUI::disableForPDE()
{
    if (!isRadio(control_dictionary.kind))
        return;
    const QList<QAbstractButton*> cells = radioButtons();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (m_disableForPDE.contains(control_dictionary.choiceAt(i)))
            cells.at(i)->setEnabled(false);
    }
}

bool OrvalPluginQORAUI::isEmptycheck() const
{
    return !(text && text->isEnabled() && text->text().isEmpty());
}

// ---- actions ----

void OrvalPluginQORAUI::postKeywordNotification(const PlistDict& userInfo, bool withObject)
{
    const QString name = qorakeyword.isNull() ? u"(null)"_s : qorakeyword;
    if (withObject)
        NotifyUnit::postNotificationName(name, this, userInfo);
    else
        NotifyUnit::postNotificationName(name);
}

void OrvalPluginQORAUI::checkboxAction()
{
    const bool on = checkBoxState() == 1;
    updateValue(control_dictionary.choiceAt(on ? 0 : 1));
    if (isEnableIcon) {
        setIconImage(on);
        setEnabledChildControl(on);
    }
    if (m_value.isNull())
        postKeywordNotification();
    else
        postKeywordNotification({{OptionControlKeys::kAction, PlistValue(OptionControlKeys::kActionCheckbox)},
                                 {OptionControlKeys::kParamater, PlistValue(m_value)}},
                                true);
}

void OrvalPluginQORAUI::popupButtonAction()
{
    if (!popupButton)
        return;
    const QString selected = popupValueAt(popupButton->currentIndex());
    if (!selected.isNull())
        updateValue(selected);
    if (m_value.isNull())
        postKeywordNotification();
    else
        postKeywordNotification({{OptionControlKeys::kParamater, PlistValue(m_value)}}, true);
}

void OrvalPluginQORAUI::radioButtonAction()
{
    const int row = radioButtonGroup ? radioButtonGroup->checkedId() : -1;
    if (row >= 0 && row < control_dictionary.choiceCount()) {
        const QString choice = control_dictionary.choiceAt(row);
        updateValue(choice);
        if (isEnableIcon && icon_imageview_group) {
            const QPixmap image(iconPath(qorakeyword + u'_' + choice));
            if (!image.isNull())
                icon_group = image;
            icon_imageview_group->setPixmap(icon_group);
            icon_imageview_group->show();
        }
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::radioAction()
{
    postKeywordNotification();
}

void OrvalPluginQORAUI::textAction()
{
    stepperFollowsField();
    postKeywordNotification();
}

void OrvalPluginQORAUI::controlTextDidChange()
{
    stepperFollowsField();
}

void OrvalPluginQORAUI::stepperFollowsField()
{
    if (!stepper || !text)
        return;
    const QSignalBlocker blocker(stepper);
    stepper->setValue(decimalComma() ? EntryFieldRules::commaReading(text->text())
                                     : EntryFieldRules::numberOf(text->text()));
}

void OrvalPluginQORAUI::stepperAction()
{
    if (text && stepper) {
        if (decimalComma())
            text->setDoubleValueforNumber(stepper->value());
        else
            text->setDoubleValue(stepper->value());
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::sliderAction()
{
    // Without choices only the tick marks can be chosen.
    if (slider && options_key.isEmpty() && slider->tickInterval() > 1) {
        const int interval = slider->tickInterval();
        const int snapped =
            slider->minimum() + int(std::lround(double(slider->value() - slider->minimum()) / interval)) * interval;
        const QSignalBlocker blocker(slider);
        slider->setValue(std::min(snapped, slider->maximum()));
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::datePickerAction(QWidget* sender)
{
    if (datePickers.contains(sender)) {
        QDateTime date;
        if (auto* edit = qobject_cast<QDateTimeEdit*>(sender))
            date = edit->dateTime();
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(sender))
            date = QDateTime(calendar->selectedDate(),
                             static_cast<QDateTimeEdit*>(datePickers.first())->dateTime().time());
        setDatePickersDate(date, sender);
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::buttonAction()
{
    if (button)
        NotifyUnit::postNotificationName(
            Platform::cocoaFormat(OptionControlKeys::kButtonNotificationFormat, qorakeyword));
}

void OrvalPluginQORAUI::disclosureTriangleAction()
{
    if (!disclosureTriangle)
        return;
    const double newHeight = disclosureTriangle->isChecked() ? maxHeight : kRow;
    // The top edge stays where it is; the top of the content stays in view.
    if (m_frame) {
        m_frame->setY(m_frame->y() + m_frame->height() - newHeight);
        m_frame->setHeight(newHeight);
    }
    setGeometry(x(), y(), width(), int(std::lround(newHeight)));
}

void OrvalPluginQORAUI::setIconImage(bool on)
{
    if (icon_imageview_true)
        icon_imageview_true->setHidden(!on);
    if (icon_imageview_false)
        icon_imageview_false->setHidden(on);
}

qint64 OrvalPluginQORAUI::checkBoxState() const
{
    if (!checkbox) {
        Platform::Log::line(u"###checkbox object is invalid"_s);
        return 1;
    }
    const qint64 state = checkbox->isChecked() ? 1 : 0;
    return control_dictionary.flag(control_dictionary.isInvert) ? 1 - state : state;
}

void OrvalPluginQORAUI::setCheckBoxState(bool on)
{
    if (!checkbox) {
        Platform::Log::line(u"###checkbox object is invalid"_s);
        return;
    }
    checkbox->setChecked(control_dictionary.flag(control_dictionary.isInvert) ? !on : on);
}

void OrvalPluginQORAUI::selectMatrix()
{
    const QList<QAbstractButton*> cells = radioButtons();
    for (qsizetype i = 0; i < cells.size(); ++i)
        cells.at(i)->setChecked(m_value == control_dictionary.choiceAt(i));
}

QList<QAbstractButton*> OrvalPluginQORAUI::radioButtons() const
{
    QList<QAbstractButton*> cells;
    if (!radioButtonGroup)
        return cells;
    for (int i = 0; radioButtonGroup->button(i); ++i)
        cells << radioButtonGroup->button(i);
    return cells;
}

QList<QLabel*> OrvalPluginQORAUI::sliderTickLabels() const
{
    return sliderLavelTextArray;
}

// ---- pop-up item lists ----

void OrvalPluginQORAUI::setPopupButtonArray(const QList<TitleValue>& pairs)
{
    if (control_dictionary.kind != ControlKind::PopupButton || !popupButton || pairs.isEmpty())
        return;
    QList<TitleValue> titled;
    for (const TitleValue& pair : pairs)
        titled << TitleValue{lookedUp(pair.first), pair.second};
    popupButtonArray = titled;
    const int selected = popupButton->currentIndex();
    rebuildPopupItems(false);
    const QSignalBlocker blocker(popupButton);
    popupButton->setCurrentIndex(std::min(selected, popupButton->count() - 1));
}

void OrvalPluginQORAUI::removePopupButtonArray(const QStringList& values)
{
    if (control_dictionary.kind != ControlKind::PopupButton || !popupButton)
        return;
    if (values.isEmpty()) {
        Platform::Log::line(u"##### Invalid list!"_s);
        return;
    }
    QList<TitleValue> pairs;
    for (qsizetype i = 0; i < std::max<qsizetype>(control_dictionary.choiceCount(), 0); ++i) {
        const QString choice = control_dictionary.choiceAt(i);
        if (values.contains(choice))
            continue;
        const QString title = lookedUp((*control_dictionary.choices)[size_t(i)].text);
        pairs << TitleValue{title.isEmpty() ? choiceText(i) : title, choice};
    }
    popupButtonArray = pairs;
    rebuildPopupItems(isEnableIcon);
}

void OrvalPluginQORAUI::addPopupButtonArray(const QList<TitleValue>& pairs)
{
    if (control_dictionary.kind != ControlKind::PopupButton || !popupButton)
        return;
    if (pairs.isEmpty()) {
        Platform::Log::line(u"##### Invalid list!"_s);
        return;
    }
    QList<TitleValue> all;
    for (qsizetype i = 0; i < std::max<qsizetype>(control_dictionary.choiceCount(), 0); ++i) {
        const QString title = lookedUp((*control_dictionary.choices)[size_t(i)].text);
        all << TitleValue{title.isEmpty() ? choiceText(i) : title, control_dictionary.choiceAt(i)};
    }
    popupButtonArray = all + pairs;
    rebuildPopupItems(false);
}
