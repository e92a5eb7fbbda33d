/*
 * Turns the settings of a saved applet into its script text. appletScript() lays the script out as
 * a list of lines, passing each text setting through literal() so that it stands as one quoted,
 * escaped string, and appends flagText() to the drop command. Nothing is kept between calls; the
 * two inputs alone decide the text.
 */
#include "FernQuill/AppletScript.h"

#include "Common/StringExtensions.h"
#include "Platform/ScriptCommand.h"

#include <QStringList>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

QString literal(const QString& text)
{
    return u'"' + escape(text) + u'"';
}

// " with a", " with a and b", " with a , b and c", in the order of the command's flag terms.
QString flagText(const AppletScriptSettings& settings)
{
    const bool on[] = {settings.useServerSettings, settings.writeToFile, settings.applyToAllFiles, settings.direct,
                       settings.passPrintOrderDlg};
    // on[i] is paired with the i-th flag term by position, so a new flag must go into both at the
    // same place; this check catches only a differing count.
    static_assert(std::size(on) == Platform::kDropFilesFlagTerms.size());
    QStringList flags;
    for (size_t i = 0; i < std::size(on); ++i) {
        if (on[i])
            flags << Platform::kDropFilesFlagTerms[i].term;
    }
    QString text;
    // The first position is tested before the last, so a single flag gets " with " and not " and
    // ".
    for (qsizetype i = 0; i < flags.size(); ++i)
        text += (i == 0 ? u" with "_s : i == flags.size() - 1 ? u" and "_s : u" , "_s) + flags[i];
    return text;
}

} // namespace

QString appletScript(const AppletScriptSettings& settings, bool aliasLoop)
{
    QStringList lines = {
        u"on open (theList)"_s,
        QString(),
        u"\tset theProfile to "_s + literal(settings.profileTitle),
        u"\tset thePrinter to "_s + literal(settings.destinationText),
        u"\tset theTabIndex to 0"_s,
        u"\tset theOption to \"\""_s,
        u"\tset theOption to theOption & "_s + literal(settings.optionXml),
        u"\tignoring application responses"_s,
    };
    if (aliasLoop) {
        lines << u"\tset thisItemList to {}"_s << u"\trepeat with thisObj in theList"_s
              << u"\t\tset end of thisItemList to thisObj as alias"_s << u"\tend repeat"_s;
    }
    const QString items = aliasLoop ? u"thisItemList"_s : u"theList"_s;
    lines << u"\ttell application "_s + literal(settings.applicationPath) << u"\t\tactivate"_s
          << u"\t\tdrop files every item of "_s + items +
                 u" option theOption printer thePrinter profile theProfile currentTab theTabIndex"_s +
                 flagText(settings)
          << u"\tend tell"_s << u"\tend ignoring"_s << QString() << u"end open"_s;
    // join() sets a CR between the lines only, so the last line needs its own.
    return lines.join(u'\r') + u'\r';
}
