#include "formats/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include "formats/errors.h"
#include "formats/text_file.h"

void SaveFileWith(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    const auto failed = [&] {
        return FileCreateErrorText(QFileInfo(fileName).absoluteFilePath(), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        RaiseError(failed());
    write(file);
    if (!file.commit())
        RaiseError(failed());
}

void SaveFileBytes(const QString& fileName, const QByteArray& bytes)
{
    SaveFileWith(fileName, [&](QIODevice& f) {
        if (f.write(bytes) != bytes.size())
            RaiseError(SStreamWriteError);
    });
}
