/*
 * Decodes the small control tags into plain structs. Each decoder first checks the tag's code and
 * returns the error if it does not fit, then reads the body's fields in order and hands the reader
 * and the value to detail::finish(). Single reads go unchecked because the reader's failure is
 * sticky; only loops and optional fields look at its state on the way. The order of the reads is
 * the layout of the tag, so they cannot be rearranged.
 */
#include "swf/control.h"

#include "swf/tagdecoding.h"

namespace swf {

Result<FrameLabel> decodeFrameLabel(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::FrameLabel}))
        return *wrong;
    ByteReader reader(tag.body);
    FrameLabel label;
    label.name = reader.string();
    // The anchor byte is optional. Testing for the end first keeps a label without it from failing
    // the reader, and leaves namedAnchor false.
    label.namedAnchor = reader.ok() && !reader.atEnd() && reader.u8() != 0;
    return detail::finish(reader, tag, std::move(label));
}

Result<BackgroundColor> decodeSetBackgroundColor(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::SetBackgroundColor}))
        return *wrong;
    ByteReader reader(tag.body);
    const BackgroundColor color{readRgb(reader)};
    return detail::finish(reader, tag, color);
}

Result<DefineSprite> decodeDefineSprite(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineSprite}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineSprite sprite;
    // Only the four bytes at the front are decoded here; the tags inside the sprite are reached
    // through the tag's children.
    sprite.id = reader.u16();
    sprite.declaredFrameCount = reader.u16();
    return detail::finish(reader, tag, sprite);
}

Result<FileAttributes> decodeFileAttributes(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::FileAttributes}))
        return *wrong;
    ByteReader reader(tag.body);
    const quint8 flags = reader.u8();
    FileAttributes attributes;
    // Each test picks one bit and the bits not named here are ignored: 0x19 sets hasMetadata,
    // actionScript3 and useNetwork.
    attributes.useDirectBlit = flags & 0x40;
    attributes.useGpu = flags & 0x20;
    attributes.hasMetadata = flags & 0x10;
    attributes.actionScript3 = flags & 0x08;
    attributes.useNetwork = flags & 0x01;
    return detail::finish(reader, tag, attributes);
}

Result<ScriptLimits> decodeScriptLimits(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::ScriptLimits}))
        return *wrong;
    ByteReader reader(tag.body);
    ScriptLimits limits;
    limits.maxRecursionDepth = reader.u16();
    limits.scriptTimeoutSeconds = reader.u16();
    return detail::finish(reader, tag, limits);
}

Result<SetTabIndex> decodeSetTabIndex(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::SetTabIndex}))
        return *wrong;
    ByteReader reader(tag.body);
    SetTabIndex index;
    index.depth = reader.u16();
    index.tabIndex = reader.u16();
    return detail::finish(reader, tag, index);
}

Result<ProductInfo> decodeProductInfo(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::ProductInfo}))
        return *wrong;
    ByteReader reader(tag.body);
    ProductInfo info;
    // The fields take 4 + 4 + 1 + 1 + 8 + 8 = 26 bytes, and a shorter body fails the reader.
    info.productId = reader.u32();
    info.edition = reader.u32();
    info.majorVersion = reader.u8();
    info.minorVersion = reader.u8();
    info.build = reader.u64();
    info.compilationDate = reader.u64();
    return detail::finish(reader, tag, info);
}

Result<Metadata> decodeMetadata(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::Metadata}))
        return *wrong;
    ByteReader reader(tag.body);
    Metadata metadata{reader.string()};
    return detail::finish(reader, tag, std::move(metadata));
}

Result<DebugProtection> decodeDebugProtection(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::Protect, TagCode::EnableDebugger, TagCode::EnableDebugger2}))
        return *wrong;
    ByteReader reader(tag.body);
    DebugProtection protection;
    // EnableDebugger2 and Protect put two reserved bytes before the hash.
    if (!tag.is(TagCode::EnableDebugger))
        reader.skip(std::min<qsizetype>(2, reader.remaining()));
    // The skip above is capped at the bytes left and the hash is read only if something remains,
    // so an empty body decodes with passwordHash at its default instead of failing on a read past
    // the end.
    if (!reader.atEnd())
        protection.passwordHash = reader.string();
    return detail::finish(reader, tag, std::move(protection));
}

Result<DebugId> decodeDebugId(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DebugId}))
        return *wrong;
    ByteReader reader(tag.body);
    // Exactly 16 bytes are asked for, so a shorter body fails the reader.
    const DebugId id{reader.bytes(16)};
    return detail::finish(reader, tag, id);
}

Result<AssetList> decodeAssetList(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::ExportAssets, TagCode::SymbolClass}))
        return *wrong;
    ByteReader reader(tag.body);
    AssetList list;
    const qsizetype count = reader.u16();
    detail::reserveFor(list.assets, count, reader);
    // The count comes from the data and can be as high as 65535. Without the ok() test, a
    // truncated tag would go on adding assets made of zeros. The entry during which the data ran
    // out is still added, and the failed reader then goes to detail::finish().
    for (qsizetype i = 0; i < count && reader.ok(); ++i) {
        ExportedAsset asset;
        asset.id = reader.u16();
        asset.name = reader.string();
        list.assets.push_back(std::move(asset));
    }
    return detail::finish(reader, tag, std::move(list));
}

Result<ImportedAssets> decodeImportAssets(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::ImportAssets, TagCode::ImportAssets2}))
        return *wrong;
    ByteReader reader(tag.body);
    ImportedAssets imported;
    imported.url = reader.string();
    // Only ImportAssets2 has these two bytes between the URL and the count; not skipping them
    // would make them the count.
    if (tag.is(TagCode::ImportAssets2))
        reader.skip(2); // reserved
    const qsizetype count = reader.u16();
    detail::reserveFor(imported.assets, count, reader);
    // Stops at the first failed read, as in decodeAssetList(), whose entries have the same id and
    // name layout.
    for (qsizetype i = 0; i < count && reader.ok(); ++i) {
        ExportedAsset asset;
        asset.id = reader.u16();
        asset.name = reader.string();
        imported.assets.push_back(std::move(asset));
    }
    return detail::finish(reader, tag, std::move(imported));
}

Result<DoAbc> decodeDoAbc(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DoAbc, TagCode::DoAbc2}))
        return *wrong;
    ByteReader reader(tag.body);
    DoAbc abc;
    // Only DoAbc2 puts flags and a name before the bytecode. For DoAbc both keep their defaults
    // and the whole body becomes abcData.
    if (tag.is(TagCode::DoAbc2)) {
        abc.flags = reader.u32();
        abc.name = reader.string();
    }
    abc.abcData = reader.rest();
    return detail::finish(reader, tag, std::move(abc));
}

} // namespace swf
