#include "formats/text_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "formats/save_file.h"

QString FileOpenErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason);
}

QString FileCreateErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason);
}

QString TextFileTooLargeText(qint64 maxBytes)
{
    return GetLangText(331, QString::fromUtf8("文件大于 %1 MB,作为文本文件太大.")).arg(maxBytes >> 20);
}

QString DecodeGbk(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes); // no converter: keep the bytes visible rather than fail
    QByteArray out;
    // GBK characters are at most two bytes and become at most three UTF-8
    // bytes, so twice the input plus room for replacements always suffices.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    static const char kReplacement[] = "\xEF\xBF\xBD";
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // A byte that starts no valid character (EILSEQ), or a character cut
        // off by the end of the file (EINVAL): mark it and go on.
        if (dstLeft < 3) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + 16);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        memcpy(dst, kReplacement, 3);
        dst += 3;
        dstLeft -= 3;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(dst - out.data());
    return QString::fromUtf8(out);
}

QByteArray EncodeGbk(const QString& text)
{
    if (text.isEmpty())
        return {};
    iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // One character (a surrogate pair counts as one) at a time, so that
        // a character the code page lacks becomes one "?".
        const qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n;
        if (ch.at(0).unicode() < 0x80) {
            out += char(ch.at(0).unicode());
            continue;
        }
        QByteArray in = ch.toUtf8();
        char buf[8];
        char* src = in.data();
        size_t srcLeft = size_t(in.size());
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (cd != iconv_t(-1) && iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && srcLeft == 0)
            out.append(buf, dst - buf);
        else
            out += '?';
        if (cd != iconv_t(-1))
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return out;
}

QString DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeGbk(bytes);
}

namespace {

// Lines end at CR LF, CR or LF; a break at the very end makes no extra line.
template <class TChar>
qsizetype CountLines(const TChar* p, qsizetype n)
{
    qsizetype lines = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != TChar('\r') && p[i] != TChar('\n'))
            continue;
        ++lines;
        if (p[i] == TChar('\r') && i + 1 < n && p[i + 1] == TChar('\n'))
            ++i;
        start = i + 1;
    }
    return lines + (start < n ? 1 : 0);
}

} // namespace

qsizetype CountTextLines(const QString& text)
{
    return CountLines(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    // Counted first, so the list is made once at its size instead of
    // growing by doubling.
    lines.reserve(CountTextLines(text));
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QStringList DecodeTextLines(const QByteArray& bytes)
{
    return SplitTextLines(DecodeText(bytes));
}

QStringList ReadTextLines(const QString& fileName)
{
    QFile f(fileName);
    OpenFileToRead(f);
    // Read in pieces up to one byte past the limit rather than trusting the
    // size: one read of the whole limit would take its memory for every file.
    QByteArray bytes;
    char piece[65536];
    for (;;) {
        const qint64 n = f.read(piece, qint64(sizeof piece));
        if (n < 0 || f.error() != QFileDevice::NoError)
            RaiseError(FileOpenErrorText(fileName, f.errorString()));
        if (n == 0)
            break;
        bytes.append(piece, qsizetype(n));
        if (bytes.size() > kMaxTextFileSize)
            RaiseError(FileOpenErrorText(fileName, TextFileTooLargeText(kMaxTextFileSize)));
    }
    f.close();
    // Each line is a list entry of its own, however short: a file of line
    // breaks alone would take many times its size. No text file of the
    // suite comes near the limit, which is checked before the text is
    // decoded.
    CheckTextLineCount(bytes, fileName);
    QString text = DecodeText(bytes);
    bytes = QByteArray();
    return SplitTextLines(text);
}

qsizetype CountTextLines(const QByteArray& bytes)
{
    // In UTF-16 a break is a 16-bit unit; in UTF-8 and in the legacy code
    // page the bytes of a break are never part of another character.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return CountTextLines(DecodeText(bytes));
    return CountLines(bytes.constData(), bytes.size());
}

void CheckTextLineCount(const QByteArray& bytes, const QString& fileName)
{
    if (CountTextLines(bytes) > kMaxTextLines)
        RaiseError(FileOpenErrorText(fileName, GetLangText(363, QString::fromUtf8("文件超过 %1 行,不是本程序能读的文本文件."))
                                                   .arg(kMaxTextLines)));
}

void WriteTextLines(const QString& fileName, const QStringList& lines, const QString& lineBreak)
{
    QByteArray bytes;
    const QByteArray brk = lineBreak.toUtf8();
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += brk;
    }
    SaveFileBytes(fileName, bytes);
}
