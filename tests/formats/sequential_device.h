#pragma once

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <limits>

// A pipe-like source for tests: no size, no seeking, and at most
// `maxPerRead` bytes handed out a call, as a pipe would.
class TSequentialDevice : public QIODevice
{
public:
    explicit TSequentialDevice(QByteArray bytes, qint64 maxPerRead = std::numeric_limits<qint64>::max())
        : FBytes(std::move(bytes)), FMaxPerRead(maxPerRead)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min({max, FMaxPerRead, FBytes.size() - FPos});
        std::memcpy(data, FBytes.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FBytes;
    qint64 FMaxPerRead;
    qint64 FPos = 0;
};
