/*
 * Creates a frame bitmap that the list owns and the caller fills through the returned pointer.
 */
#include "preview/render_bmp_list.h"

#include <memory>

#include "formats/errors.h"

QImage* TRenderBmpList::NewIndexed(int _Width, int _Height, const QList<QRgb>& ColorTable)
{
    auto bmp = std::make_unique<QImage>();
    if (_Width > 0 && _Height > 0) {
        *bmp = QImage(_Width, _Height, QImage::Format_Indexed8);
        // QImage reports a failed allocation as a null image, not by throwing.
        if (bmp->isNull())
            RaiseError(OutOfMemoryText());
        bmp->setColorTable(ColorTable);
    }
    FList.push_back(std::move(bmp));
    return FList.back().get();
}
