#pragma once
// The message of the error a call raises, or "" when it raises none.

#include <QString>
#include <functional>

#include "formats/errors.h"

inline QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TException& e) {
        return e.Message();
    }
    return QString();
}
