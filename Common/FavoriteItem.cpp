/*
 * Checks names and comments for favorites and orders the items for display. The checks return a
 * localized error text, or nullopt when there is nothing to object to. The setters do not call
 * them, so a caller that takes typed text must run them itself. Ordering goes by rank first, then
 * by path or name.
 */
#include "Common/FavoriteItem.h"

#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PreferenceKeys.h"
#include "Common/StringExtensions.h"
#include "Platform/CocoaFormat.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace PreferenceKeys;

namespace {

bool holdsAnyOf(const QString& text, const QString& characters)
{
    return std::any_of(text.cbegin(), text.cend(), [&](QChar c) { return characters.contains(c); });
}

bool isBlank(const QString& text)
{
    // Also true for an empty text, since there is no character to fail the test.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Items that stand for the current settings and the default favorite sort first, in that order.
int rank(const QString& name)
{
    // The comparison uses the localized text in angle brackets, so the rank depends on the
    // language in use.
    if (name == Platform::cocoaFormat(u"<%@>"_s, BSLocalizedString(kStrCurrentSetting)))
        return 0;
    if (FavoriteItem::isEqualToDefaultFavoriteName(name))
        return 1;
    return 2;
}

} // namespace

void FavoriteItem::setName(const QString& name)
{
    if (!name.isNull())
        m_name = name;
}

void FavoriteItem::setComment(const QString& comment)
{
    if (!comment.isNull())
        m_comment = comment;
}

void FavoriteItem::setPath(const QString& path)
{
    if (!path.isNull())
        m_path = path;
}

std::optional<QString> FavoriteItem::checkName(const QString& name)
{
    if (name.isNull())
        return std::nullopt;
    // The length is measured by lengthByBytes, not by the number of characters. isPlainFileName
    // comes on top of the localized character set because the name becomes a file name.
    if (name.isEmpty() || lengthByBytes(name) > maxNameLength() ||
        holdsAnyOf(name, BSLocalizedString(kCharacterSetInvalidCharsForFavorite)) || isBlank(name) ||
        !FavoriteFile::isPlainFileName(name))
        return BSLocalizedString(kStrInvalidFavoriteName);
    // An item with this name would get rank 1 and sort as the default favorite, so it has an error
    // text of its own.
    if (isEqualToDefaultFavoriteName(name))
        return BSLocalizedString(kStrInvalidFavoriteName2);
    return std::nullopt;
}

std::optional<QString> FavoriteItem::checkComment(const QString& comment)
{
    if (comment.isNull() || lengthByBytes(comment) <= maxCommentLength())
        return std::nullopt;
    return BSLocalizedString(kStrInvalidFavoriteComment);
}

bool FavoriteItem::isEqualToDefaultFavoriteName(const QString& text)
{
    return !text.isNull() && text == BSLocalizedString(kStrDefaultFavorite);
}

int FavoriteItem::compare(const FavoriteItem& other) const
{
    const int mine = rank(m_name);
    const int theirs = rank(other.m_name);
    // Rank 0 against rank 1 gives -1, and two items that share rank 0 or 1 give 0 whatever their
    // paths. Only two items of rank 2 go on to the text comparison.
    if (mine != theirs || mine < 2)
        return mine - theirs;
    // Paths decide only when both items have one; otherwise the names do.
    if (!m_path.isNull() && !other.m_path.isNull())
        return QString::compare(m_path, other.m_path, Qt::CaseSensitive);
    return QString::compare(m_name, other.m_name, Qt::CaseSensitive);
}

QString FavoriteItem::description() const
{
    return u"<FavoriteItem: 0x%1 name:\"%2\">"_s.arg(quintptr(this), 0, 16).arg(m_name);
}
