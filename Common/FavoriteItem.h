#pragma once

#include <QString>
#include <optional>

// An entry of the favorites lists: a name, a comment and, for a saved favorite, its file's path.
// A null QString stands for an absent value; setters ignore it.
class FavoriteItem {
public:
    FavoriteItem() = default;
    explicit FavoriteItem(const QString& name) { setName(name); }
    static FavoriteItem favoriteItemWithName(const QString& name) { return FavoriteItem(name); }

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString comment() const { return m_comment; }
    void setComment(const QString& comment);
    QString path() const { return m_path; }
    void setPath(const QString& path);

    // Limits in bytes of the system's C-string encoding.
    static constexpr qsizetype maxNameLength() { return 27; }
    static constexpr qsizetype maxCommentLength() { return 255; }

    // nullopt when the name is acceptable (a null name too), else the localized reason. A name
    // that cannot be a favorite's plain file name (FavoriteFile::isPlainFileName) is refused.
    static std::optional<QString> checkName(const QString& name);
    static std::optional<QString> checkComment(const QString& comment);
    static bool isEqualToDefaultFavoriteName(const QString& text);

    // The order of favorites lists: the current settings, the default favorite, then by path when
    // both items have one, else by name (case-sensitive). Negative, zero or positive.
    int compare(const FavoriteItem& other) const;
    bool operator<(const FavoriteItem& other) const { return compare(other) < 0; }

    QString description() const;

private:
    QString m_name;
    QString m_comment;
    QString m_path;
};
