/*
 * Gives each ErrorCode a short fixed phrase for messages.
 */
#include "swf/result.h"

namespace swf {

QString errorCodeName(ErrorCode code)
{
    switch (code) {
    case ErrorCode::NotSwf:
        return QStringLiteral("not a SWF movie");
    case ErrorCode::Truncated:
        return QStringLiteral("truncated");
    case ErrorCode::BadValue:
        return QStringLiteral("bad value");
    case ErrorCode::TooLarge:
        return QStringLiteral("too large");
    case ErrorCode::DecompressionFailed:
        return QStringLiteral("decompression failed");
    case ErrorCode::WrongTag:
        return QStringLiteral("wrong tag");
    }
    // Reached only by a value outside the enumerators, which gives a null string. A new ErrorCode
    // needs its own case above.
    return {};
}

} // namespace swf
