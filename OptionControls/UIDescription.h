#pragma once

#include "Platform/Bundle.h"
#include "Platform/PlistValue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The kinds of option control ("control_type").
enum class ControlKind {
    CheckBox,
    PopupButton,
    RadioButton,
    HRadioButton,
    TextFieldNumber,
    TextFieldText,
    SecureTextFieldText,
    Slider,
    DatePicker,
    Other
};

// One entry of "choices": the option value, its display text key and the pop-up separator flag.
struct ControlChoice {
    QString choice;
    std::optional<QString> text;
    bool separator = false;
};

// One control's entry of a UI description, read once into typed fields. Every key is optional:
// absent, or of a type the schema does not allow (logged at load), it is nullopt or empty.
struct ControlDescription {
    // Reads the entry; entries of the wrong type are logged with the control's name.
    static ControlDescription fromDictionary(const QString& name, const Platform::PlistDict& dictionary);

    QString name;
    Platform::PlistDict dictionary; // the entry as it was read

    std::optional<QString> mainKeyword;
    std::optional<QString> controlType;
    ControlKind kind = ControlKind::Other;
    std::optional<QString> text;
    QHash<QString, QString> paneTexts; // "text_" + pane name, by pane name
    std::optional<QString> textForMessage;
    std::optional<QString> headText;
    std::optional<QString> headTextWidth;
    std::optional<QString> headTitleText;
    std::optional<QString> descText;
    std::optional<QString> buttonText;
    std::optional<QString> min;
    std::optional<QString> max;
    std::optional<QString> defchoice;
    std::optional<QString> defaultValue;
    std::optional<std::vector<ControlChoice>> choices;
    QStringList otherControls;
    QStringList otherControlsWW;
    std::optional<QString> otherControlsEnableChoice;
    std::optional<qint64> maxDigit;
    std::optional<QString> textType;
    std::optional<bool> isEnabledIcon;
    std::optional<bool> isEnableSpread;
    std::optional<bool> isEnabledButton;
    std::optional<bool> isHidden;
    std::optional<bool> isTargetOnlyHidden;
    std::optional<bool> isGroupMain;
    std::optional<QString> groupIcon;
    std::optional<QString> groupTitle;
    std::optional<bool> isParagraph;
    std::optional<bool> isInvert;
    std::optional<QString> icon;
    std::optional<QString> minIcon;
    std::optional<QString> maxIcon;
    std::optional<QString> minIconText;
    std::optional<QString> maxIconText;
    QStringList disableForPDE;
    std::optional<qint64> blankLineCount;
    std::optional<bool> holizontally;
    std::optional<qint64> indentCount;
    std::optional<Platform::PlistDict> conflict;
    std::optional<Platform::PlistDict> unrestorableConflict;
    std::optional<Platform::PlistDict> condition;
    std::optional<Platform::PlistDict> logicalSumCondition;
    std::optional<Platform::PlistDict> cooperation;
    std::optional<Platform::PlistDict> hide;

    bool flag(const std::optional<bool>& value) const { return value.value_or(false); }
    // The number of choices; -1 without "choices".
    qsizetype choiceCount() const { return choices ? qsizetype(choices->size()) : -1; }
    // Choice i's value; null beyond the choices.
    QString choiceAt(qsizetype index) const;
};

// A UI description: control name to control entry, parsed once and not changed afterwards.
class UIDescription {
public:
    // Upper size of a UI-description file.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    UIDescription() = default;
    // Entries that are no dictionary are logged and left out; a value that is no dictionary
    // gives an empty description.
    static UIDescription fromPlist(const Platform::PlistValue& value);
    // nullopt when the file is missing or no property list.
    static std::optional<UIDescription> readFile(const QString& path);

    // The file of a bundle's controls: the application bundle that holds the plug-in (or the
    // bundle itself) names it by the Info.plist key "QZPOD" in Contents/Resources; else the
    // bundle's own resource "UI.plist". Null when neither exists.
    static QString filePathForBundle(const Platform::Bundle& bundle);

    const ControlDescription* control(const QString& name) const;
    qsizetype size() const { return m_controls.size(); }

private:
    QHash<QString, ControlDescription> m_controls;
};
