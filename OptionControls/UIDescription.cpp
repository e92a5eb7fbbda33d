/*
 * Turns a property list of option controls into typed descriptions, one for each named entry.
 * readFile loads the list, fromPlist walks its top level, and fromDictionary fills a description
 * through an EntryReader. A missing key leaves its field empty silently, while a key of the wrong
 * type is logged and then treated as missing, so one bad value does not cost the rest of the
 * control. filePathForBundle is a separate step that finds the path without reading the
 * description.
 */
#include "OptionControls/UIDescription.h"

#include "Common/PreferenceKeys.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// Reads the keys of one entry and logs the ones of the wrong type.
class EntryReader {
public:
    // Only references are kept, so the name and the dictionary must outlive the reader;
    // fromDictionary uses it as a local for one entry.
    EntryReader(const QString& name, const PlistDict& dictionary) : m_name(name), m_dictionary(dictionary) {}

    std::optional<QString> string(const QString& key) const
    {
        const PlistValue* value = m_dictionary.find(key);
        if (!value)
            return std::nullopt;
        if (!value->isString())
            return wrongType(key);
        return value->toString();
    }
    std::optional<bool> boolean(const QString& key) const
    {
        const PlistValue* value = m_dictionary.find(key);
        if (!value)
            return std::nullopt;
        // Text and numbers are accepted too and left to toBool to convert, so a flag need not be
        // stored as a boolean.
        if (!value->isBool() && !value->isString() && !value->isNumber())
            return wrongType(key);
        return value->toBool();
    }
    std::optional<qint64> number(const QString& key) const
    {
        const PlistValue* value = m_dictionary.find(key);
        if (!value)
            return std::nullopt;
        if (!value->isNumber() && !value->isString())
            return wrongType(key);
        return value->toInt64();
    }
    std::optional<PlistDict> dictionary(const QString& key) const
    {
        const PlistValue* value = m_dictionary.find(key);
        if (!value)
            return std::nullopt;
        if (!value->isDict())
            return wrongType(key);
        return value->toDict();
    }
    // Absent, wrongly typed and empty arrays all give an empty list. Elements that are not strings
    // are logged and dropped, so an array of "a", 5 and "b" yields "a" and "b", with "b" moving up
    // to index 1.
    QStringList strings(const QString& key) const
    {
        const PlistValue* value = m_dictionary.find(key);
        if (!value)
            return {};
        if (!value->isArray()) {
            wrongType(key);
            return {};
        }
        QStringList list;
        for (const PlistValue& element : value->toArray()) {
            if (element.isString())
                list << element.toString();
            else
                wrongType(key);
        }
        return list;
    }
    // An absent key and an empty array stay distinct: choiceCount answers -1 for the first and 0
    // for the second.
    std::optional<std::vector<ControlChoice>> choices() const
    {
        const PlistValue* value = m_dictionary.find(u"choices"_s);
        if (!value)
            return std::nullopt;
        if (!value->isArray())
            return wrongType(u"choices"_s);
        std::vector<ControlChoice> list;
        for (const PlistValue& element : value->toArray()) {
            const PlistDict& entry = element.toDict();
            // The element is logged but still gets an entry below, so the indexes that choiceAt
            // takes stay in step with the array in the file.
            if (!element.isDict())
                wrongType(u"choices"_s);
            const PlistValue text = entry.value(u"text"_s);
            // The separator flag follows from the key being present; its value is not read.
            list.push_back({entry.value(u"choice"_s).toString(),
                            text.isString() ? std::optional<QString>(text.toString()) : std::nullopt,
                            entry.contains(u"separator"_s)});
        }
        return list;
    }

private:
    // Returning nullopt_t lets the same return statement serve readers of different optional
    // types; strings() ignores the result and uses only the log line.
    std::nullopt_t wrongType(const QString& key) const
    {
        Platform::Log::line(u"# UI description: control \"%1\" has a \"%2\" of the wrong type"_s.arg(m_name, key));
        return std::nullopt;
    }

    const QString& m_name;
    const PlistDict& m_dictionary;
};

ControlKind kindOf(const std::optional<QString>& type)
{
    // Built on the first call and reused. The lookup is case-sensitive, so "checkbox" gives Other,
    // as an absent or unknown type does, and none of these is logged.
    static const QHash<QString, ControlKind> kinds{
        {u"CheckBox"_s, ControlKind::CheckBox},
        {u"PopupButton"_s, ControlKind::PopupButton},
        {u"RadioButton"_s, ControlKind::RadioButton},
        {u"HRadioButton"_s, ControlKind::HRadioButton},
        {u"TextField_number"_s, ControlKind::TextFieldNumber},
        {u"TextField_text"_s, ControlKind::TextFieldText},
        {u"SecureTextField_text"_s, ControlKind::SecureTextFieldText},
        {u"Slider"_s, ControlKind::Slider},
        {u"DatePicker"_s, ControlKind::DatePicker},
    };
    return type ? kinds.value(*type, ControlKind::Other) : ControlKind::Other;
}

} // namespace

QString ControlDescription::choiceAt(qsizetype index) const
{
    // The signed index is checked before the cast to size_t, where -1 would turn into a huge
    // position.
    if (!choices || index < 0 || index >= qsizetype(choices->size()))
        return QString();
    return (*choices)[size_t(index)].choice;
}

ControlDescription ControlDescription::fromDictionary(const QString& name, const PlistDict& dictionary)
{
    const EntryReader read(name, dictionary);
    ControlDescription d;
    d.name = name;
    // The whole entry stays beside the typed fields, so keys that have no field of their own can
    // still be looked up.
    d.dictionary = dictionary;
    d.mainKeyword = read.string(u"mainKeyword"_s);
    d.controlType = read.string(u"control_type"_s);
    d.kind = kindOf(d.controlType);
    d.text = read.string(u"text"_s);
    for (const auto& [key, value] : dictionary) {
        // The pane name is what follows the five characters of "text_", so "text_Layout" is stored
        // under "Layout". The two excluded keys share the prefix but have their own fields below;
        // without the exclusion they would also appear as panes.
        if (key.startsWith(u"text_"_s) && key != u"text_for_message"_s && key != u"text_type"_s) {
            if (const std::optional<QString> paneText = read.string(key))
                d.paneTexts.insert(key.mid(5), *paneText);
        }
    }
    d.textForMessage = read.string(u"text_for_message"_s);
    d.headText = read.string(u"head_text"_s);
    d.headTextWidth = read.string(u"head_text_width"_s);
    d.headTitleText = read.string(u"head_title_text"_s);
    d.descText = read.string(u"desc_text"_s);
    d.buttonText = read.string(u"button_text"_s);
    // The limits are taken as strings only: a minimum stored as a plist number is logged and left
    // empty. "max_digit" below accepts either form.
    d.min = read.string(u"min"_s);
    d.max = read.string(u"max"_s);
    d.defchoice = read.string(u"defchoice"_s);
    d.defaultValue = read.string(u"default"_s);
    d.choices = read.choices();
    d.otherControls = read.strings(u"other_controls"_s);
    d.otherControlsWW = read.strings(u"other_controls_ww"_s);
    d.otherControlsEnableChoice = read.string(u"other_controls_enable_choice"_s);
    d.maxDigit = read.number(u"max_digit"_s);
    d.textType = read.string(u"text_type"_s);
    d.isEnabledIcon = read.boolean(u"isEnabledIcon"_s);
    d.isEnableSpread = read.boolean(u"isEnableSpread"_s);
    d.isEnabledButton = read.boolean(u"isEnabledButton"_s);
    d.isHidden = read.boolean(u"isHidden"_s);
    d.isTargetOnlyHidden = read.boolean(u"isTargetOnlyHidden"_s);
    d.isGroupMain = read.boolean(u"isGroupMain"_s);
    d.groupIcon = read.string(u"groupIcon"_s);
    d.groupTitle = read.string(u"groupTitle"_s);
    d.isParagraph = read.boolean(u"isParagraph"_s);
    d.isInvert = read.boolean(u"isInvert"_s);
    d.icon = read.string(u"icon"_s);
    d.minIcon = read.string(u"min_icon"_s);
    d.maxIcon = read.string(u"max_icon"_s);
    d.minIconText = read.string(u"min_icon_text"_s);
    d.maxIconText = read.string(u"max_icon_text"_s);
    d.disableForPDE = read.strings(u"disableForPDE"_s);
    d.blankLineCount = read.number(u"blank_line_count"_s);
    d.holizontally = read.boolean(u"holizontally"_s);
    d.indentCount = read.number(u"indent_count"_s);
    d.conflict = read.dictionary(u"conflict"_s);
    d.unrestorableConflict = read.dictionary(u"unrestorable_conflict"_s);
    d.condition = read.dictionary(u"condition"_s);
    d.logicalSumCondition = read.dictionary(u"logical_sum_condition"_s);
    d.cooperation = read.dictionary(u"cooperation"_s);
    d.hide = read.dictionary(u"hide"_s);
    return d;
}

UIDescription UIDescription::fromPlist(const PlistValue& value)
{
    UIDescription description;
    if (!value.isDict()) {
        Platform::Log::line(u"# UI description: the top level is no dictionary"_s);
        return description;
    }
    for (const auto& [name, entry] : value.toDict()) {
        if (!entry.isDict()) {
            Platform::Log::line(u"# UI description: control \"%1\" is no dictionary"_s.arg(name));
            continue;
        }
        description.m_controls.insert(name, ControlDescription::fromDictionary(name, entry.toDict()));
    }
    return description;
}

// A readable property list whose top level is no dictionary still gives a description, an empty
// one; nullopt is kept for a file that could not be read as a property list within the size limit.
std::optional<UIDescription> UIDescription::readFile(const QString& path)
{
    const std::optional<PlistValue> value = Platform::PropertyList::readFile(path, kMaxFileBytes);
    if (!value)
        return std::nullopt;
    return fromPlist(*value);
}

QString UIDescription::filePathForBundle(const Platform::Bundle& bundle)
{
    QString base = bundle.bundlePath();
    const qsizetype plugIns = base.indexOf(u"Contents/PlugIns"_s);
    // "/Apps/Host.app/Contents/PlugIns/Pane.bundle" is cut to "/Apps/Host.app/". The first
    // occurrence counts, so a plug-in nested in another one leads to the outermost bundle. A path
    // without this folder stays whole and gets the slash that the joins below rely on.
    if (plugIns >= 0)
        base.truncate(plugIns);
    if (!base.endsWith(u'/'))
        base += u'/';
    const std::optional<PlistValue> info = Platform::PropertyList::readFile(base + u"Contents/Info.plist"_s);
    // An unreadable Info.plist and a missing key both end up as a value that is no string, which
    // leads to the bundle's own resource.
    const PlistValue name = info ? info->toDict().value(PreferenceKeys::kQZPOD) : PlistValue();
    if (name.isString() && !name.toString().isEmpty()) {
        const QString path = base + u"Contents/Resources"_s + u"/%1.plist"_s.arg(name.toString());
        // A name whose file does not exist falls through as well, instead of returning a path that
        // cannot be read.
        if (QFileInfo(path).isFile())
            return path;
    }
    const QString own = bundle.pathForResource(u"UI"_s, u"plist"_s);
    return own.isEmpty() ? QString() : own;
}

// The pointer leads into m_controls, so it holds only as long as this description lives and is not
// assigned to. An unknown name gives nullptr, which callers have to check.
const ControlDescription* UIDescription::control(const QString& name) const
{
    const auto found = m_controls.constFind(name);
    return found == m_controls.cend() ? nullptr : &found.value();
}
