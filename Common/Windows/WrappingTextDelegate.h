#pragma once

#include <QStyledItemDelegate>

// Draws an item's text word-wrapped within its cell.
class WrappingTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit WrappingTextDelegate(QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
