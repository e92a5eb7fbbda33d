#pragma once

#include <QString>
#include <Qt>

class QAbstractItemModel;
class QAbstractItemView;
class WrappingTextDelegate;

// Table operations that find a column by its identifier. A column's identifier is its
// horizontal header data under kColumnIdentifierRole or, when the header holds none there, its
// header text (Qt::DisplayRole).
inline constexpr int kColumnIdentifierRole = Qt::UserRole;

// The column with the identifier; -1 when the model is nullptr or has none.
int columnWithIdentifier(const QAbstractItemModel* model, const QString& identifier);

// Type-ahead: the first row whose value (Qt::DisplayRole) in the column begins with the typed
// text, ignoring case, becomes the only selection and is scrolled into view; YES then. A row
// that is not selectable (no Qt::ItemIsSelectable) refuses the change: NO. NO without a match.
bool selectRowWithPartialString(QAbstractItemView* table, const QString& text, const QString& columnIdentifier);

// Gives the column a delegate that draws its text word-wrapped (a leaf: no children, no
// indicator); the view owns it. nullptr when the table is nullptr or has no such column.
WrappingTextDelegate* setBrowserCellToColumn(QAbstractItemView* table, const QString& columnIdentifier);
