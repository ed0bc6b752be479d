#pragma once
// The lines of the DRS Editor's table list: line 0 stands for all tables,
// line i for table i - 1, shown by its extension. Each line also shows its
// number of entries, read from the archive whenever the line is painted, so
// the counts follow the archive without a refill.

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>

class TDrsFile;

class TDrsTableListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The entry count of a line (an int), for the delegate.
    static constexpr int CountRole = Qt::UserRole + 1;

    explicit TDrsTableListModel(QObject* parent = nullptr);

    // Line 0 with `allText`, then the extension of every table of `drs`.
    void Refill(const TDrsFile* drs, const QString& allText);
    void Clear();
    // Asks the view to paint the counts again.
    void CountsChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const TDrsFile* FDrs = nullptr;
    QStringList FLines;
};

// Paints a line: the count 20 pixels from the left, the text at 80, on the
// highlight colour when the line is selected.
class TDrsTableListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
