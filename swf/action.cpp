/*
 * Splits ActionScript bytecode into a flat list of records, names action codes and unwraps the two
 * tags that carry bytecode. A tag decoder yields the bytecode, decodeActionRecords cuts it into
 * records, and the goto helpers read a single record's payload. Bytecode and payloads are views
 * that own nothing, so the tag's bytes must outlive them. Unwrapping a tag does not look inside
 * the bytecode; a malformed record shows up only when the records are decoded.
 */
#include "swf/action.h"

#include "swf/bytereader.h"
#include "swf/tagdecoding.h"

#include <algorithm>
#include <array>

namespace swf {

namespace {

// One row of the name table. Rows must stay in ascending code order because the lookup is a binary
// search; the static_assert below stops the build when a row is out of place.
struct ActionName
{
    quint8 code;
    std::string_view name;
};

// clang-format off
constexpr std::array actionNames = std::to_array<ActionName>({
    {0x00, "End"},
    {0x04, "NextFrame"},
    {0x05, "PrevFrame"},
    {0x06, "Play"},
    {0x07, "Stop"},
    {0x08, "ToggleQuality"},
    {0x09, "StopSounds"},
    {0x0A, "Add"},
    {0x0B, "Subtract"},
    {0x0C, "Multiply"},
    {0x0D, "Divide"},
    {0x0E, "Equals"},
    {0x0F, "Less"},
    {0x10, "And"},
    {0x11, "Or"},
    {0x12, "Not"},
    {0x13, "StringEquals"},
    {0x14, "StringLength"},
    {0x15, "StringExtract"},
    {0x17, "Pop"},
    {0x18, "ToInteger"},
    {0x1C, "GetVariable"},
    {0x1D, "SetVariable"},
    {0x20, "SetTarget2"},
    {0x21, "StringAdd"},
    {0x22, "GetProperty"},
    {0x23, "SetProperty"},
    {0x24, "CloneSprite"},
    {0x25, "RemoveSprite"},
    {0x26, "Trace"},
    {0x27, "StartDrag"},
    {0x28, "EndDrag"},
    {0x29, "StringLess"},
    {0x2A, "Throw"},
    {0x2B, "CastOp"},
    {0x2C, "ImplementsOp"},
    {0x2D, "FsCommand2"},
    {0x30, "RandomNumber"},
    {0x31, "MbStringLength"},
    {0x32, "CharToAscii"},
    {0x33, "AsciiToChar"},
    {0x34, "GetTime"},
    {0x35, "MbStringExtract"},
    {0x36, "MbCharToAscii"},
    {0x37, "MbAsciiToChar"},
    {0x3A, "Delete"},
    {0x3B, "Delete2"},
    {0x3C, "DefineLocal"},
    {0x3D, "CallFunction"},
    {0x3E, "Return"},
    {0x3F, "Modulo"},
    {0x40, "NewObject"},
    {0x41, "DefineLocal2"},
    {0x42, "InitArray"},
    {0x43, "InitObject"},
    {0x44, "TypeOf"},
    {0x45, "TargetPath"},
    {0x46, "Enumerate"},
    {0x47, "Add2"},
    {0x48, "Less2"},
    {0x49, "Equals2"},
    {0x4A, "ToNumber"},
    {0x4B, "ToString"},
    {0x4C, "PushDuplicate"},
    {0x4D, "StackSwap"},
    {0x4E, "GetMember"},
    {0x4F, "SetMember"},
    {0x50, "Increment"},
    {0x51, "Decrement"},
    {0x52, "CallMethod"},
    {0x53, "NewMethod"},
    {0x54, "InstanceOf"},
    {0x55, "Enumerate2"},
    {0x60, "BitAnd"},
    {0x61, "BitOr"},
    {0x62, "BitXor"},
    {0x63, "BitLShift"},
    {0x64, "BitRShift"},
    {0x65, "BitURShift"},
    {0x66, "StrictEquals"},
    {0x67, "Greater"},
    {0x68, "StringGreater"},
    {0x69, "Extends"},
    {0x81, "GotoFrame"},
    {0x83, "GetUrl"},
    {0x87, "StoreRegister"},
    {0x88, "ConstantPool"},
    {0x8A, "WaitForFrame"},
    {0x8B, "SetTarget"},
    {0x8C, "GotoLabel"},
    {0x8D, "WaitForFrame2"},
    {0x8E, "DefineFunction2"},
    {0x8F, "Try"},
    {0x94, "With"},
    {0x96, "Push"},
    {0x99, "Jump"},
    {0x9A, "GetUrl2"},
    {0x9B, "DefineFunction"},
    {0x9D, "If"},
    {0x9E, "Call"},
    {0x9F, "GotoFrame2"},
});
// clang-format on

static_assert(std::is_sorted(actionNames.begin(), actionNames.end(),
                             [](const ActionName &a, const ActionName &b) { return a.code < b.code; }));

} // namespace

std::string_view actionName(quint8 code)
{
    // lower_bound gives the first row whose code is not less than the one asked for, which need
    // not be equal: 0x16 has no row and lands on 0x17, and 0xA0 lands on the end. The test on the
    // next line turns both into an empty name.
    const auto it = std::lower_bound(actionNames.begin(), actionNames.end(), code,
                                     [](const ActionName &entry, quint8 c) { return entry.code < c; });
    return it != actionNames.end() && it->code == code ? it->name : std::string_view{};
}

// Either the whole list is returned or an error: the records read before a truncated one are
// dropped with it. Empty bytecode gives an empty list.
Result<std::vector<ActionRecord>> decodeActionRecords(QByteArrayView bytecode)
{
    std::vector<ActionRecord> records;
    ByteReader reader(bytecode);
    while (!reader.atEnd()) {
        ActionRecord record;
        // Taken before the code byte is read, so the offset, also the one in the error, points at
        // the record's start.
        record.offset = reader.position();
        // Undefined codes pass unchecked; the length rule below still lets the loop step over
        // them.
        record.code = ActionCode(reader.u8());
        // The bytes 81 02 00 05 00 are one record: code 0x81, length 2, payload 05 00, five bytes
        // in all. The length excludes the code and the length field itself.
        if (record.rawCode() >= 0x80) {
            const quint16 length = reader.u16();
            record.payload = reader.bytes(length);
            // One check covers both the length and the payload, as either may run past the end.
            if (!reader.ok())
                return Error{ErrorCode::Truncated,
                             QStringLiteral("action 0x%1 of %2 bytes")
                                 .arg(record.rawCode(), 2, 16, QLatin1Char('0'))
                                 .arg(length),
                             record.offset};
        }
        // Stored before the End test, so the End record is part of the list while the bytes after
        // it are not read.
        records.push_back(record);
        if (record.code == ActionCode::End)
            break;
    }
    return records;
}

std::optional<quint16> gotoFrameTarget(const ActionRecord &record)
{
    // A payload under two bytes gives no target instead of a made-up frame 0; bytes beyond the
    // first two are ignored.
    if (record.code != ActionCode::GotoFrame || record.payload.size() < 2)
        return std::nullopt;
    ByteReader reader(record.payload);
    return reader.u16();
}

std::optional<QString> gotoLabelTarget(const ActionRecord &record)
{
    if (record.code != ActionCode::GotoLabel)
        return std::nullopt;
    ByteReader reader(record.payload);
    QString label = reader.string();
    // A string that cannot be read gives no label, which callers can tell from an empty one.
    if (!reader.ok())
        return std::nullopt;
    return label;
}

Result<DoAction> decodeDoAction(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DoAction}))
        return *wrong;
    // The tag has no header fields: its whole body is bytecode.
    return DoAction{tag.body};
}

Result<DoInitAction> decodeDoInitAction(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DoInitAction}))
        return *wrong;
    ByteReader reader(tag.body);
    DoInitAction action;
    // The sprite id must be read first, since rest() takes everything after it as bytecode.
    action.spriteId = reader.u16();
    action.bytecode = reader.rest();
    return detail::finish(reader, tag, action);
}

} // namespace swf
