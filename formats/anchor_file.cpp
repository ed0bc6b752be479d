/*
 * Turns the lines of an anchor file into points, where a point's index is its frame, so a bad line
 * stops the whole read instead of being skipped.
 */
#include "formats/anchor_file.h"

#include "formats/csv_file.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_file.h"
#include "formats/text_utils.h"

std::vector<QPoint> ParseAnchorLines(const QStringList& lines)
{
    int last = int(lines.size()) - 1;
    // If all lines are blank, last ends at -1 and the result is empty.
    while (last >= 0 && TrimBlanks(lines[last]).isEmpty())
        --last;
    std::vector<QPoint> points;
    TAnchorCsvFile one;
    for (int i = 0; i <= last; ++i) {
        // The list's own rules decide what a point is.
        one.LoadFromStringList(QStringList{lines[i]});
        if (one.Count() != 1)
            RaiseError(GetLangText(335, QString::fromUtf8("描点文件的第 %1 行不是一个坐标: \"%2\""))
                           .arg(i + 1)
                           .arg(TrimBlanks(lines[i]).left(80)));
        points.push_back(one.GetValue(0));
    }
    return points;
}

std::vector<QPoint> ReadAnchorFile(const QString& fileName) { return ParseAnchorLines(ReadTextLines(fileName)); }
