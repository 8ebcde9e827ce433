#pragma once

#include "swf/basictypes.h"
#include "swf/result.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace swf {

struct Tag;

struct FrameLabel
{
    QString name;
    bool namedAnchor = false;
};
Result<FrameLabel> decodeFrameLabel(const Tag &tag);

struct BackgroundColor
{
    Rgba color;
};
Result<BackgroundColor> decodeSetBackgroundColor(const Tag &tag);

// The sprite's own tags are Tag::children.
struct DefineSprite
{
    quint16 id = 0;
    quint16 declaredFrameCount = 0;
};
Result<DefineSprite> decodeDefineSprite(const Tag &tag);

struct FileAttributes
{
    bool useDirectBlit = false;
    bool useGpu = false;
    bool hasMetadata = false;
    bool actionScript3 = false;
    bool useNetwork = false;
};
Result<FileAttributes> decodeFileAttributes(const Tag &tag);

struct ScriptLimits
{
    quint16 maxRecursionDepth = 256;
    quint16 scriptTimeoutSeconds = 15;
};
Result<ScriptLimits> decodeScriptLimits(const Tag &tag);

struct SetTabIndex
{
    quint16 depth = 0;
    quint16 tabIndex = 0;
};
Result<SetTabIndex> decodeSetTabIndex(const Tag &tag);

struct ProductInfo
{
    quint32 productId = 0;
    quint32 edition = 0;
    quint8 majorVersion = 0;
    quint8 minorVersion = 0;
    quint64 build = 0;
    quint64 compilationDate = 0; // milliseconds since 1970
};
Result<ProductInfo> decodeProductInfo(const Tag &tag);

struct Metadata
{
    QString xmp;
};
Result<Metadata> decodeMetadata(const Tag &tag);

// Protect, EnableDebugger and EnableDebugger2: the optional MD5 password hash.
struct DebugProtection
{
    std::optional<QString> passwordHash;
};
Result<DebugProtection> decodeDebugProtection(const Tag &tag);

struct DebugId
{
    QByteArrayView uuid;
};
Result<DebugId> decodeDebugId(const Tag &tag);

struct ExportedAsset
{
    quint16 id = 0;
    QString name;
};
// ExportAssets and SymbolClass share their layout: a count, then id and name pairs.
struct AssetList
{
    std::vector<ExportedAsset> assets;
};
Result<AssetList> decodeAssetList(const Tag &tag);

// ImportAssets (57) and ImportAssets2 (71): the movie at `url` lends the characters it exports
// under these names, to be known here by these ids.
struct ImportedAssets
{
    QString url;
    std::vector<ExportedAsset> assets;
};
Result<ImportedAssets> decodeImportAssets(const Tag &tag);

// DoABC (72) and DoABC2 (82): ActionScript 3 bytecode, which only Ruffle plays.
struct DoAbc
{
    quint32 flags = 0; // DoABC2 only
    QString name;      // DoABC2 only
    QByteArrayView abcData;
};
Result<DoAbc> decodeDoAbc(const Tag &tag);

} // namespace swf
