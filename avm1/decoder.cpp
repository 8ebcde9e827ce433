#include "avm1/decoder.h"

#include "avm1/actions.h"

#include <algorithm>

namespace avm1 {

namespace {

quint16 u16At(const QByteArray &code, qsizetype at) { return quint16(quint8(code[at]) | (quint8(code[at + 1]) << 8)); }

// The inline blocks that follow a record (a function body, a with body, try/catch/finally) as
// sizes in order; false when the payload is too short to say.
bool followingBlocks(const QByteArray &code, const Action &action, std::vector<qsizetype> &sizes)
{
    switch (ActionCode(action.code)) {
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2:
        if (action.length < 2)
            return false;
        sizes = {u16At(code, action.next - 2)};
        return true;
    case ActionCode::With:
        if (action.length < 2)
            return false;
        sizes = {u16At(code, action.payload)};
        return true;
    case ActionCode::Try:
        if (action.length < 7)
            return false;
        sizes = {u16At(code, action.payload + 1), u16At(code, action.payload + 3), u16At(code, action.payload + 5)};
        return true;
    default:
        sizes.clear();
        return true;
    }
}

} // namespace

ActionScan scanActions(const QByteArray &code)
{
    ActionScan scan;
    // A work list of ranges rather than recursion: nesting depth comes from the file.
    std::vector<std::pair<qsizetype, qsizetype>> pending{{0, code.size()}};
    std::vector<qsizetype> sizes;
    while (!pending.empty()) {
        auto [at, end] = pending.back();
        pending.pop_back();
        const ActionDecoder decoder(code, at, end);
        Action action;
        for (;;) {
            const ActionDecoder::Result result = decoder.decode(at, action);
            if (result == ActionDecoder::Result::Truncated)
                scan.complete = false;
            // Each block stops at its End, as the machine does; the code after the block still runs.
            if (result != ActionDecoder::Result::Ok || action.code == 0)
                break;
            ++scan.actionCount;
            if (!isKnownAction(action.code) &&
                std::find(scan.unknownCodes.begin(), scan.unknownCodes.end(), action.code) == scan.unknownCodes.end())
                scan.unknownCodes.push_back(action.code);
            if (!followingBlocks(code, action, sizes)) {
                scan.complete = false;
                break;
            }
            qsizetype blocksEnd = action.next;
            for (qsizetype size : sizes)
                blocksEnd += size;
            if (blocksEnd > end) {
                scan.complete = false;
                break;
            }
            at = action.next;
            for (qsizetype size : sizes) {
                pending.push_back({at, at + size});
                at += size;
            }
        }
    }
    return scan;
}

} // namespace avm1
