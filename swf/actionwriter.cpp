/*
 * Appends action records to one byte array, each call returning the writer so that calls can be
 * chained. Payloads are put together in a temporary ByteWriter and pass through record(), which
 * sets the code and a 16-bit length before them.
 */
#include "swf/actionwriter.h"

#include "swf/bytewriter.h"

namespace swf {

namespace {

constexpr quint8 pushedString = 0;

} // namespace

ActionWriter &ActionWriter::simple(quint8 code)
{
    m_data.append(char(code));
    return *this;
}

ActionWriter &ActionWriter::record(quint8 code, QByteArrayView payload)
{
    m_data.append(ByteWriter().u8(code).u16(quint16(payload.size())).bytes(payload).data());
    return *this;
}

ActionWriter &ActionWriter::gotoFrame(quint16 frame)
{
    // Gives code 0x81, length 2, then the two bytes of the frame.
    return record(ActionCode::GotoFrame, ByteWriter().u16(frame).data());
}

ActionWriter &ActionWriter::gotoLabel(const QString &label)
{
    return record(ActionCode::GotoLabel, ByteWriter().string(label).data());
}

ActionWriter &ActionWriter::getUrl(const QString &url, const QString &target)
{
    return record(ActionCode::GetUrl, ByteWriter().string(url).string(target).data());
}

ActionWriter &ActionWriter::pushStrings(const QStringList &texts)
{
    ByteWriter payload;
    for (const QString &text : texts)
        payload.u8(pushedString).string(text);
    return record(ActionCode::Push, payload.data());
}

ActionWriter &ActionWriter::defineFunction(const QString &name, const QStringList &parameters, const ActionWriter &body)
{
    ByteWriter payload;
    payload.string(name).u16(quint16(parameters.size()));
    for (const QString &parameter : parameters)
        payload.string(parameter);
    // The record's own length leaves the body out; only this last payload field tells its size, so
    // the body must follow directly.
    record(ActionCode::DefineFunction, payload.u16(quint16(body.m_data.size())).data());
    m_data.append(body.m_data);
    return *this;
}

} // namespace swf
