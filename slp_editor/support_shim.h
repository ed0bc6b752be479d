#pragma once
// TEMPORARY: stand-ins for helpers being written elsewhere; removed once they land.

#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include "formats/language.h"
#include "formats/palette.h"

inline void FillPlayerCombo(QComboBox* combo, bool withNoPlayer)
{
    combo->clear();
    if (withNoPlayer)
        combo->addItem(GetLangText(271, QString::fromUtf8("无")), QVariant(uint(0xFFFFFF)));
    for (int n = 0; n < 8; ++n) {
        const _tagRGB c = DefaultPalette[(n + 1) * 16 + 3];
        combo->addItem(QStringLiteral("Player %1").arg(n + 1), QVariant(uint(c.R + c.G * 256 + c.B * 65536)));
    }
}

class TColorSwatchDelegate : public QStyledItemDelegate
{
public:
    TColorSwatchDelegate(int, int, Qt::Alignment, QObject* parent) : QStyledItemDelegate(parent) {}
};
inline void InstallColorSwatch(QComboBox* combo, int swatchExtra, int textOffset, Qt::Alignment align)
{
    combo->setItemDelegate(new TColorSwatchDelegate(swatchExtra, textOffset, align, combo));
}

inline QString ShimAddFrameFileName;
