/*
 * Draws item text word-wrapped by adding one feature flag to the style option that
 * QStyledItemDelegate fills in.
 */
#include "Common/Windows/WrappingTextDelegate.h"

WrappingTextDelegate::WrappingTextDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void WrappingTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::WrapText;
}
