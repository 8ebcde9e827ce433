#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace swf {

// Why a movie or a record could not be read. Every damaged input ends in one of these, never in a crash.
enum class ErrorCode {
    NotSwf,              // the signature is not FWS, CWS or ZWS
    Truncated,           // the data ends inside a field
    BadValue,            // a field holds a value the format does not allow
    TooLarge,            // a size is beyond the limits the reader accepts
    DecompressionFailed, // zlib or LZMA data is damaged
    WrongTag,            // a decoder was given a tag of another kind
};

struct Error
{
    ErrorCode code = ErrorCode::BadValue;
    QString detail;
    qsizetype offset = -1; // in the uncompressed movie or the record's body, -1 when unknown
};

QString errorCodeName(ErrorCode code);

// What the reader tolerated, as Flash does, and reports without failing.
enum class WarningCode {
    LengthMismatch,     // the header's file length differs from the data there
    FrameCountMismatch, // the header's frame count differs from the number of ShowFrame tags
    TruncatedTag,       // the last tag overran the data: the tag list stops before it
    MissingEnd,         // the tag list has no End tag
    DataAfterEnd,       // bytes follow the End tag
    NestingTooDeep,     // a sprite inside sprites beyond the depth limit: its tags are not listed
};

struct Warning
{
    WarningCode code = WarningCode::LengthMismatch;
    QString detail;
    qsizetype offset = -1;
};

// A value or the error that prevented it.
template <typename T> class Result
{
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<T>(m_state); }
    T &value() & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    const T &operator*() const { return value(); }

    const Error &error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

} // namespace swf
