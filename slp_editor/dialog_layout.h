#pragma once
// Fixed-size frame dialogs keep their design size unless the texts need more
// room (another font or a translated language file), so nothing is clipped.

#include <QDialog>
#include <QLayout>

inline void FixDialogSize(QDialog* dialog, QSize designClientSize)
{
    dialog->layout()->activate();
    dialog->setFixedSize(designClientSize.expandedTo(dialog->layout()->minimumSize()));
}
