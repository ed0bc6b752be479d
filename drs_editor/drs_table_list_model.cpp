/*
 * Supplies and paints a list whose first line stands for the whole archive and whose other lines
 * stand for one table each. The texts are stored at the fill, while data asks the archive for an
 * entry count each time CountRole is read, and the delegate draws the two side by side. The
 * archive's pointer is kept between calls, so Clear or another Refill has to come before the
 * archive is destroyed.
 */
#include "drs_editor/drs_table_list_model.h"

#include <QPainter>

#include "formats/drs_file.h"

TDrsTableListModel::TDrsTableListModel(QObject* parent) : QAbstractListModel(parent) {}

void TDrsTableListModel::Refill(const TDrsFile* drs, const QString& allText)
{
    beginResetModel();
    FDrs = drs;
    FLines.clear();
    FLines << allText;
    if (drs)
        for (int t = 0; t < drs->Count(); ++t)
            FLines << TDrsFile::GetRealFileExt(FileExtText(drs->GetTable(t)->TableHeader()));
    endResetModel();
}

void TDrsTableListModel::Clear()
{
    beginResetModel();
    FDrs = nullptr;
    FLines.clear();
    endResetModel();
}

void TDrsTableListModel::CountsChanged()
{
    // Only the count role is named, since the texts stay as the fill made them.
    if (!FLines.isEmpty())
        emit dataChanged(index(0), index(int(FLines.size()) - 1), {CountRole});
}

int TDrsTableListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FLines.size());
}

QVariant TDrsTableListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= FLines.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return FLines[row];
    if (role == CountRole) {
        if (!FDrs)
            return 0;
        if (row == 0)
            return FDrs->GetEntriesCount();
        return row - 1 < FDrs->Count() ? FDrs->GetTable(row - 1)->Count() : 0;
    }
    return QVariant();
}

void TDrsTableListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    // The Active colours are taken even when the list has no focus, so the selected line looks the
    // same either way.
    painter->fillRect(option.rect, selected ? pal.brush(QPalette::Active, QPalette::Highlight) : pal.base());
    painter->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text));
    painter->setFont(option.font);
    const QRect r = option.rect;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The count has the pixels from 20 up to 78, which leaves a gap of two before the text.
    painter->drawText(QRect(r.left() + 20, r.top(), 58, r.height()), flags,
                      QString::number(index.data(TDrsTableListModel::CountRole).toInt()));
    painter->drawText(QRect(r.left() + 80, r.top(), std::max(r.width() - 80, 0), r.height()), flags,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TDrsTableListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(120, option.fontMetrics.height() + 2);
}
