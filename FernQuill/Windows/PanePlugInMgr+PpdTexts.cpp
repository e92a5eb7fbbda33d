// The pane host's PPD texts for the panes: main and option aliases, the plug-ins' strings and
// the numbered choices of profiles.
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppUtil.h"
#include "FernQuill/PaneHostKeys.h"
#include "FernQuill/PpdFileExt.h"
#include "FernQuill/Windows/PanePlugInMgr+Private.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"

using namespace Qt::StringLiterals;
using namespace PaneHostKeys;
using namespace PanePlugInMgrPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// ---- services for the panes: PPD texts ----

bool PanePlugInMgr::isExistsInPpd(const QString& mainKeyword, const QString& optionKeyword)
{
    const PpdFileExt* ppd = ppdInformation();
    if (!ppd || mainKeyword.isNull())
        return false;
    // A null option keyword asks about the main keyword alone.
    return optionKeyword.isNull() ? ppd->isExists(mainKeyword) : ppd->isExistsOptionKeyword(mainKeyword, optionKeyword);
}

// Either output may be null when the caller doesn't want it. A requested one is always written,
// with a null string when there is no PPD or no alias; _mainAliasBundle and _optionAlias test for
// that null to start their fallbacks.
void PanePlugInMgr::getAlias(QString* mainAlias, QString* optionAlias, const QString& mainKeyword,
                             const QString& optionKeyword)
{
    const PpdFileExt* ppd = ppdInformation();
    if (mainAlias)
        *mainAlias = ppd ? ppd->mainAlias(mainKeyword).value_or(QString()) : QString();
    if (optionAlias) {
        *optionAlias = ppd && !optionKeyword.isNull() ? ppd->optionAlias(mainKeyword, optionKeyword).value_or(QString())
                                                      : QString();
    }
}

// The PPD's alias wins; the plug-in's strings are asked only when it has none. Without a bundle
// the result then stays null.
QString PanePlugInMgr::_mainAliasBundle(const QString& mainKeyword, const Platform::Bundle* bundle,
                                        PanePlugInInterface*)
{
    QString alias;
    getAlias(&alias, nullptr, mainKeyword, QString());
    if (alias.isNull() && bundle)
        alias = _localizedStringInPlugin(mainKeyword, bundle);
    return alias;
}

QString PanePlugInMgr::_mainAlias(const QString& mainKeyword)
{
    // Looks only at the strings behind BSLocalizedString; unlike _mainAliasBundle, it consults
    // neither the PPD nor a plug-in.
    return BSLocalizedString(mainKeyword);
}

QString PanePlugInMgr::_localizedStringInPlugin(const QString& key, const Platform::Bundle* bundle)
{
    return bundle ? bundle->localizedString(key) : QString();
}

QString PanePlugInMgr::_optionAlias(const QString& mainKeyword, const QString& optionKeyword,
                                    const Platform::Bundle* bundle, PanePlugInInterface* paneController,
                                    const PlistValue&,
                                    const std::optional<QHash<QString, ProfileUiInformation>>& profileUiInfo,
                                    const std::optional<PlistDict>& profileDictionary)
{
    if (mainKeyword.isNull() || optionKeyword.isNull())
        return {};
    QString alias;
    getAlias(nullptr, &alias, mainKeyword, optionKeyword);
    if (alias.isNull() && bundle) {
        alias = _localizedStringInPlugin(optionKeyword, bundle);
        // Getting the key itself back is taken as "not translated", so the lookup moves on from
        // the plug-in's strings to BSLocalizedString.
        if (alias == optionKeyword)
            alias = BSLocalizedString(optionKeyword);
    }
    // Only main keywords that the pane listed as numbered profiles get a profile name. A null
    // answer keeps the alias found above.
    if (profileUiInfo && profileUiInfo->contains(mainKeyword)) {
        const QString profileAlias = _optionAliasForProfile(mainKeyword, optionKeyword, alias, bundle, paneController,
                                                            profileUiInfo, profileDictionary);
        if (!profileAlias.isNull())
            alias = profileAlias;
    }
    return alias;
}

// Builds the text of a numbered choice from a title stem, the number found in optionAlias and,
// when given, the profile dictionary. Null means the choice can't be treated as a numbered
// profile.
QString PanePlugInMgr::_optionAliasForProfile(const QString& mainKeyword, const QString& optionKeyword,
                                              const QString& optionAlias, const Platform::Bundle* bundle,
                                              PanePlugInInterface*,
                                              const std::optional<QHash<QString, ProfileUiInformation>>& profileUiInfo,
                                              const std::optional<PlistDict>& profileDictionary)
{
    const PpdFileExt* ppd = ppdInformation();
    const std::optional<QStringList> keywords = ppd ? ppd->optionKeywords(mainKeyword) : std::nullopt;
    const std::optional<QStringList> aliases = ppd ? ppd->optionAliases(mainKeyword) : std::nullopt;
    NumberedStems stems;
    if (keywords && aliases && !keywords->isEmpty() && !aliases->isEmpty()) {
        stems = stemsOf(keywords->last(), aliases->last());
    } else {
        // Without PPD choices the stem is cut from the keyword itself: "Form12" gives "Form",
        // which is then looked up in the plug-in's strings.
        const qsizetype digit = firstDigit(optionKeyword);
        if (digit >= 0) {
            stems.keywordStem = optionKeyword.left(digit);
            stems.titleStem = _localizedStringInPlugin(stems.keywordStem, bundle);
        }
    }
    // A choice that doesn't share the numbered keyword stem, or has no alias, is no profile.
    // kQZFormNo is exempt from this test, but its alias still needs a digit below.
    if (mainKeyword != kQZFormNo && (!optionKeyword.startsWith(stems.keywordStem) || optionAlias.isNull()))
        return {};
    const qsizetype digit = firstDigit(optionAlias);
    if (digit < 0)
        return {};
    // Takes everything from the first digit to the end: "Form 12" gives "12".
    const QString number = optionAlias.mid(digit);
    // With no profile dictionary there is no name to show, so the text is the stem and the number,
    // such as "Form 12".
    if (!profileDictionary)
        return stems.titleStem + number;
    if (!profileUiInfo || !profileUiInfo->contains(mainKeyword))
        return {};
    // The pane's format turns the number into the dictionary key: "Name%d" with 12 gives "Name12".
    // If that entry is "Letter", the result is "12-Letter".
    const QString key =
        Platform::cocoaFormat(profileUiInfo->value(mainKeyword).fmtProfileLeftValue, numberValue(number));
    // A number the profile file has no entry for shows an empty name.
    return Platform::cocoaFormat(u"%@-%@"_s, number, profileDictionary->value(key).toString());
}
