/*
 * Declares the control together with the state its builders, value methods and rule methods share.
 * A caller stores a description and a bundle, builds through createControls or updateControl, and
 * then reads values, rules and widgets through the accessors. One class serves the different kinds
 * of control, so a widget pointer is null unless the kind in control_dictionary calls for that
 * part. The rule dictionaries are copied from the description at each build and emptied by
 * controlRemoveAll. The widgets belong to their Qt parents, and the pointers here do not own them.
 */
#pragma once

#include "OptionControls/UIDescription.h"
#include "Platform/Bundle.h"
#include "Platform/PlistValue.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QORATextField;

// One option control of a pane, built from its entry of the UI description: labels, the input
// widget of its kind (checkbox, pop-up, radio rows, number field with stepper, text field,
// slider, date pickers), icons and child controls, laid out top-down in rows of 24 points. It
// turns the widgets' state into the option's value (a string) and back, is enabled and disabled
// by named sources, and posts the option keyword notification on user changes.
//
// Values are strings; a null QString stands for nil.
class OrvalPluginQORAUI : public QWidget {
    Q_OBJECT
public:
    // Measures a text's width in points as the slider's end texts are measured.
    using TextMeasure = std::function<double(const QString&)>;
    // A [title, value] pair of a pop-up's replacement list.
    using TitleValue = std::pair<QString, QString>;

    // Without a frame the layout uses the widget's current size, so the widget has to be sized
    // before it is built.
    explicit OrvalPluginQORAUI(QWidget* parent = nullptr);
    // A view with its frame in the parent's bounds of that height.
    OrvalPluginQORAUI(const QRectF& frame, double parentBoundsHeight, QWidget* parent);
    // The parts are child widgets of this view, so QWidget's destructor deletes them.
    ~OrvalPluginQORAUI() override;

    // The measure of the slider's end texts ("Helvetica Neue Bold", 15 points, by default);
    // an empty measure restores the default.
    static void setTextMeasure(TextMeasure measure);

    // Building.
    void setControlDictionaryPluginBundle(const ControlDescription& description, const Platform::Bundle& bundle);
    // Takes effect at the next build; until then the widgets still show the earlier description
    // while controlDictionary already returns the new one.
    void setControlDictionary(const ControlDescription& description);
    // Call this before building, since the labels get their texts then. Passing nullopt makes the
    // next build show the raw keys.
    void setBundle(const std::optional<Platform::Bundle>& bundle) { m_bundle = bundle; }
    const std::optional<Platform::Bundle>& bundle() const { return m_bundle; }
    // Does not remove the parts of an earlier build; controlRemoveAll does that and is called
    // separately.
    void createControlsPaneName(const ControlDescription& description, const QString& paneName);
    void createControls(const ControlDescription& description);
    void updateControl(const QString& paneName);
    void updateControl();
    // Widget pointers obtained from the accessors below are dangling after this call.
    void controlRemoveAll();
    QString getUIFilePath() const;
    double getControlHeight() const;
    static quint32 getLineCount(const QString& text);
    static QPixmap getIconImage(const QString& path);

    // Values.
    QString getStringValue();
    void setStringValue(const QString& value);
    // This pair works on the stored string alone: setValue moves no widget and posts no
    // notification.
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }
    void updateValue(const QString& value);
    void updateValueFont(const QString& value);
    void updateOldValue();
    const QString& getOldValue() const { return old_value; }
    // A stored string that the building code does not read and controlRemoveAll leaves in place.
    const QString& getUnsportValue() const { return unsportValue; }
    void setUnsportValue(const QString& value) { unsportValue = value; }
    QString getDefault() const;
    void setDefault();
    bool updateWithPrintOption();
    static void setUpdateWithPrintOption(const std::optional<Platform::PlistDict>& options);
    void setDoubleValue(double value);
    QString getSelectedOptionText() const;
    QString getOptionText(const QString& value) const;
    qint32 getChoicesCount() const;
    // The limit is the description's own text, or nullopt when it has none. A slider without
    // choices then runs from 0 to 100, although these two still return nullopt.
    std::optional<QString> minValue() const { return control_dictionary.min; }
    std::optional<QString> maxValue() const { return control_dictionary.max; }
    void updateMinMax(double minimum, double maximum);
    static QDateTime datePickerDictionaryValueToDate(const QString& value);
    static QString datePickerDictionaryValueToStringValue(const QString& value);
    QList<QWidget*> getDatePickers() const;

    // Identity and rules.
    const QString& mainKeyword() const { return qorakeyword; }
    // The option's name for messages, set at build: the translated textForMessage, its raw key if
    // the translation is empty, or else the title.
    const QString& mainKeywordText() const { return keyword_text; }
    // The argument is ignored, as the keyword comes from the description's mainKeyword at build.
    bool setMainKeyword(const QString&) { return true; }
    QList<OrvalPluginQORAUI*> childControls() const;
    OrvalPluginQORAUI* getChildQORAUI(const QString& keyword) const;
    // The rule dictionaries are empty before the first build and after controlRemoveAll, so
    // callers have to test them before use. The references show the new contents after a rebuild.
    const std::optional<Platform::PlistDict>& getConflictDictionary() const { return conflict_dictionary; }
    const std::optional<Platform::PlistDict>& getUnrestorableConflictDictionary() const
    {
        return unrestorable_conflict_dictionary;
    }
    const std::optional<Platform::PlistDict>& getConditionDictionary() const { return condition_dictionary; }
    const std::optional<Platform::PlistDict>& getLogicalSumConditionDictionary() const
    {
        return logical_sum_condition_dictionary;
    }
    const std::optional<Platform::PlistDict>& getCooperationDictionary() const { return cooperation_dictionary; }
    const std::optional<Platform::PlistDict>& getHideDictionary() const { return hide_dictionary; }
    // Returns the description's flag as read at the last build, not a value the user chose.
    bool getSpreadValue() const { return isEnableSpread; }
    static QString getMainKeywordType(const UIDescription& description, const QString& controlName);
    static QString controlClass();
    // Refers to the live member, which a build or setControlDictionary overwrites in place. Copy
    // it if it has to outlast them.
    const ControlDescription& controlDictionary() const { return control_dictionary; }

    // Enabling and hiding, of the control's parts (the view itself keeps its own state).
    bool isEnabled() const;
    // This and the setters below hide QWidget functions of the same name that are not virtual. A
    // call through a QWidget pointer therefore reaches the view itself and not its parts.
    bool isHidden() const;
    void setEnabled(bool enabled);
    void setEnabledFrom(bool enabled, const QString& source);
    void setEnabledPositively(bool enabled, const QString& source);
    void setEnabledByDictionary(const Platform::PlistDict& enabledByChoice);
    void setEnabledChildControl(bool enabled);
    void setHidden(bool hidden);
    void disableForPDE();
    bool isEmptycheck() const;
    const QStringList& disablingSources() const { return theNameOfDisabledKey; }
    const QStringList& enablingSources() const { return theNameOfEnabledKey; }

    // Actions (wired to the widgets' user signals by the builder).
    void checkboxAction();
    void popupButtonAction();
    void radioButtonAction();
    void radioAction();
    void textAction();
    void stepperAction();
    void sliderAction();
    void datePickerAction(QWidget* sender);
    void buttonAction();
    void controlTextDidChange();
    void disclosureTriangleAction();
    void setIconImage(bool on);
    qint64 checkBoxState() const;
    void setCheckBoxState(bool on);
    void selectMatrix();

    // Pop-up item lists.
    void setPopupButtonArray(const QList<TitleValue>& pairs);
    void removePopupButtonArray(const QStringList& values);
    void addPopupButtonArray(const QList<TitleValue>& pairs);

    // The parts, for the rule engine, the pane host and tests.
    QCheckBox* checkboxWidget() const { return checkbox; }
    // Null unless the control is a pop-up; the other widget accessors follow the same rule for
    // their kinds.
    QComboBox* popupButtonWidget() const { return popupButton; }
    QWidget* radioButtonMatrixWidget() const { return radioButtonMatrix; }
    QList<QAbstractButton*> radioButtons() const;
    // Number, plain and secure text fields share this pointer. A number field can be told apart by
    // its stepper, which the other two do not have.
    QORATextField* textWidget() const { return text; }
    QDoubleSpinBox* stepperWidget() const { return stepper; }
    QSlider* sliderWidget() const { return slider; }
    QPushButton* buttonWidget() const { return button; }
    QLabel* titleLabel() const { return titleText; }
    QLabel* descLabel() const { return descText; }
    QLabel* headLabel() const { return headText; }
    QLabel* headTitleLabel() const { return headTitleText; }
    QLabel* groupTitleLabel() const { return groupTitleText; }
    // Also returns the icon of a radio control with icons of its own, because buildRadioButtons
    // uses the same member.
    QLabel* groupIconView() const { return icon_imageview_group; }
    QList<QLabel*> sliderTickLabels() const;
    QLabel* sliderStartLabel() const { return sliderStartLavelText; }
    QLabel* sliderEndLabel() const { return sliderEndLavelText; }
    // The button stays owned by its creator. It is held in a QPointer, which turns null if the
    // button is deleted first.
    void setDisclosureTriangle(QAbstractButton* triangle) { disclosureTriangle = triangle; }
    void setMaxHeight(double height) { maxHeight = height; }

protected:
    // Steps the pop-up by the arrow keys past the choices the rules refuse.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The working area of a single build. W and H are the view's size at first, and H drops by a
    // row whenever a builder has filled the top one, so that later builders can measure from H as
    // if it were the top.
    struct Geometry {
        double W = 0;
        double H = 0;
        double indent = 0;
        double headWidth = 0;
        bool titled = false;
        // Gives the bottom edge of the input's row. With H at 100 it is 76 without a title, and 52
        // when a title takes the row above.
        double rowY() const { return titled ? H - 48 : H - 24; }
    };

    QString lookedUp(const std::optional<QString>& key) const;
    QString iconPath(const QString& name) const;
    QLabel* makeLabel(const QString& text, const QRectF& frame);
    QLabel* makeImageView(const QPixmap& image, const QRectF& frame);
    void place(QWidget* widget, const QRectF& frame);
    bool decimalComma() const;
    QString choiceText(qsizetype index) const;

    // Takes g by reference to lower H past a group title. buildSlider does so for its end texts,
    // and the other builders leave it unchanged.
    void buildGroup(Geometry& g);
    void buildLabels(const Geometry& g, const QString& titleString, const QString& headString);
    void buildPopupButton(const Geometry& g);
    void buildCheckBox(const Geometry& g, const QString& titleString);
    void buildRadioButtons(const Geometry& g);
    void buildSlider(Geometry& g);
    void buildNumberField(const Geometry& g, const QString& titleString, const QString& headString);
    void buildTextField(const Geometry& g);
    void buildDatePickers(const Geometry& g);
    // W and H are the area left after the control's own build, not the full size of the view.
    void buildChildControls(double W, double H, const QString& paneName);
    void applyHiding();

    void rebuildPopupItems(bool withIcons);
    QString popupValueAt(int index) const;
    int popupItemCount() const;
    // The next enabled item after the index in the direction (+1 down, -1 up); -1 when none.
    int nextEnabledPopupItem(int index, int direction) const;
    void popupKeyStep(int direction);
    void stepperFollowsField();
    void setDatePickersDate(const QDateTime& date, QWidget* except);
    void postKeywordNotification(const Platform::PlistDict& userInfo = {}, bool withObject = false);
    QList<QWidget*> inputParts() const;
    QList<QWidget*> displayedParts(bool withBooleanIcons) const;
    QList<QLabel*> labelParts() const;

    QPointer<QAbstractButton> disclosureTriangle;
    double maxHeight = 0;
    QLabel* icon_imageview_group = nullptr;
    QPixmap icon_group;
    QLabel* groupTitleText = nullptr;
    QLabel* titleText = nullptr;
    QLabel* descText = nullptr;
    QLabel* headText = nullptr;
    QLabel* headTitleText = nullptr;
    QLabel* sliderStartLavelText = nullptr;
    QLabel* sliderEndLavelText = nullptr;
    // One label per choice, in the order of the choices; empty for a slider without choices.
    QList<QLabel*> sliderLavelTextArray;
    QCheckBox* checkbox = nullptr;
    QComboBox* popupButton = nullptr;
    QWidget* radioButtonMatrix = nullptr;
    // A child of radioButtonMatrix, so it is deleted with the matrix. Its button ids are choice
    // indexes.
    QButtonGroup* radioButtonGroup = nullptr;
    QORATextField* text = nullptr;
    QDoubleSpinBox* stepper = nullptr;
    QSlider* slider = nullptr;
    // In the order date field, time field, calendar, lower time field; the widgets differ in
    // class, hence the common QWidget pointer.
    QList<QWidget*> datePickers;
    QString qorakeyword;
    QString keyword_text;
    QStringList options_key;
    QStringList options_text;
    // The number of lines in the title, which sets the height of a check box and the place of the
    // icon beside it.
    quint32 line_count = 1;
    QLabel* icon_imageview_true = nullptr;
    QLabel* icon_imageview_false = nullptr;
    bool isEnableIcon = false;
    bool isEnableSpread = false;
    bool isEnableButton = false;
    QPushButton* button = nullptr;
    QLabel* icon_imageview_slider_min = nullptr;
    QLabel* icon_imageview_slider_max = nullptr;
    // These two hold the description's texts before translation; the end labels show the looked-up
    // ones.
    QString slider_max_text;
    QString slider_mix_text;
    QPixmap icon_true;
    QPixmap icon_false;
    QPixmap min_icon;
    QPixmap max_icon;
    // Guarded pointers, so an entry turns null when its control is deleted elsewhere and has to be
    // tested before use.
    QList<QPointer<OrvalPluginQORAUI>> child_controls;
    QString m_value;
    QString old_value;
    // The builders read from this copy through references, so it must not be replaced while a
    // build is running.
    ControlDescription control_dictionary;
    std::optional<Platform::PlistDict> condition_dictionary;
    std::optional<Platform::PlistDict> logical_sum_condition_dictionary;
    std::optional<Platform::PlistDict> cooperation_dictionary;
    std::optional<Platform::PlistDict> hide_dictionary;
    // When empty, texts appear as their keys and icon paths are null. controlRemoveAll empties it.
    std::optional<Platform::Bundle> m_bundle;
    std::optional<Platform::PlistDict> unrestorable_conflict_dictionary;
    std::optional<Platform::PlistDict> conflict_dictionary;
    std::optional<QList<TitleValue>> popupButtonArray;
    QStringList m_disableForPDE;
    // The names of the sources that enabled or disabled the control. controlRemoveAll clears both
    // lists, so a rebuilt control starts without earlier sources.
    QStringList theNameOfEnabledKey;
    QStringList theNameOfDisabledKey;
    QString unsportValue;
    // Kept as doubles so that the layout can use fractions of a point; when empty, the widget's
    // own size takes its place.
    std::optional<QRectF> m_frame; // in the parent's bounds
};
