/*
 * Replaces import tags with renumbered copies of the characters they name, taken from another
 * movie in the folder. Resolve first collects the ids the movie uses, then rebuilds its tag list.
 * For each import it reads the lending movie, follows the character references to find all that is
 * needed, maps each old id to a new one and copies the tags with the ids rewritten. The copies are
 * views into m_bytes, so those bytes must be taken over by whoever keeps the tags.
 */
#include "playback/movieimports.h"

#include "swf/characterrefs.h"
#include "swf/control.h"
#include "swf/folderaddress.h"

#include <QtEndian>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>

namespace playback {

namespace {

bool isImport(const swf::Tag &tag) { return tag.is(swf::TagCode::ImportAssets) || tag.is(swf::TagCode::ImportAssets2); }

// Needs two bytes from the position on; nothing is checked here.
quint16 idAt(QByteArrayView body, qsizetype position) { return qFromLittleEndian<quint16>(body.data() + position); }

// The same tags over a copy of their bytes that starts at `copy`.
void rebase(std::vector<swf::Tag> &children, const char *original, const char *copy)
{
    for (swf::Tag &child : children) {
        // A child's body lies within its parent's bytes, so its distance from the start stays the
        // same: a child 10 bytes into the original is 10 bytes into the copy. Grandchildren use
        // the same two starts.
        child.body = QByteArrayView(copy + (child.body.data() - original), child.body.size());
        rebase(child.children, original, copy);
    }
}

// The movie an import reads: its exports, and the tags about each character.
struct Lender
{
    swf::Movie movie;
    std::map<QString, quint16> exports;
    // Points into the tag list of the movie above. Moving a Lender keeps these pointers valid; a
    // copy's would still point into the original.
    std::map<quint16, std::vector<const swf::Tag *>> tagsOf;
};

std::optional<Lender> lenderOf(const QByteArray &bytes)
{
    swf::ParseLimits limits;
    // 32 MiB, that is 33554432 bytes, after decompression.
    limits.maxUncompressedSize = qsizetype(32) << 20;
    auto parsed = swf::parseMovie(bytes, limits);
    if (!parsed)
        return std::nullopt;
    std::optional<Lender> lender(Lender{std::move(parsed.value()), {}, {}});
    // Walks the list in its final place, since the addresses of its tags are stored.
    for (const swf::Tag &tag : lender->movie.tags) {
        if (tag.is(swf::TagCode::ExportAssets)) {
            if (const auto list = swf::decodeAssetList(tag)) {
                // The first id under a name wins. An export list that cannot be decoded adds no
                // names.
                for (const swf::ExportedAsset &asset : list->assets)
                    lender->exports.try_emplace(asset.name, asset.id);
            }
        } else if (const auto id = swf::ownCharacterId(tag)) {
            // One character can have several tags, so they are kept as a list in file order.
            lender->tagsOf[*id].push_back(&tag);
        }
    }
    return lender;
}

} // namespace

void MovieImports::resolve(swf::Movie &movie)
{
    if (std::none_of(movie.tags.begin(), movie.tags.end(), isImport))
        return;
    // All ids are gathered before any fresh one is handed out: a character defined after the
    // import must not clash with it. The ids that imports assign are reserved as well.
    for (const swf::Tag &tag : movie.tags) {
        if (const auto id = swf::ownCharacterId(tag))
            m_usedIds.insert(*id);
        if (!isImport(tag))
            continue;
        if (const auto imports = swf::decodeImportAssets(tag)) {
            for (const swf::ExportedAsset &asset : imports->assets)
                m_usedIds.insert(asset.id);
        }
    }
    std::vector<swf::Tag> tags;
    tags.reserve(movie.tags.size());
    for (swf::Tag &tag : movie.tags) {
        // No value means the import tag stays. An empty list means it goes and nothing takes its
        // place.
        auto replacement = isImport(tag) ? imported(tag) : std::nullopt;
        if (!replacement)
            tags.push_back(std::move(tag));
        else
            std::move(replacement->begin(), replacement->end(), std::back_inserter(tags));
    }
    movie.tags = std::move(tags);
}

std::optional<std::vector<swf::Tag>> MovieImports::imported(const swf::Tag &importTag)
{
    const auto imports = swf::decodeImportAssets(importTag);
    if (!imports)
        return std::nullopt;
    const swf::FolderAddress address = swf::resolveFolderAddress(imports->url);
    if (address.kind != swf::FolderAddress::Kind::Inside || m_reads >= maxImportedMovies)
        return std::nullopt;
    // Counts attempts, not successes: a failed read uses up one, and so does a second import from
    // the same movie.
    ++m_reads;
    const FolderLoader::Loaded loaded = m_loader.read(address.path);
    const std::optional<Lender> lender = loaded.ok ? lenderOf(loaded.bytes) : std::nullopt;
    // The import vanishes here, and its ids stay undefined, so MovieBuilder drops plain placements
    // of them.
    if (!lender)
        return std::vector<swf::Tag>{};

    // Each imported character under the importing movie's id; what it uses under fresh ones.
    std::map<quint16, quint16> ids;
    std::vector<std::pair<quint16, QString>> names;
    std::deque<quint16> toVisit;
    for (const swf::ExportedAsset &asset : imports->assets) {
        // If the movie imports "ball" as 5 and the lender exports it as 12, ids gets 12 → 5. A
        // name not exported is skipped, as is a character already mapped by an earlier asset.
        const auto exported = lender->exports.find(asset.name);
        if (exported == lender->exports.end() || !ids.try_emplace(exported->second, asset.id).second)
            continue;
        names.emplace_back(asset.id, asset.name);
        toVisit.push_back(exported->second);
    }
    std::map<const swf::Tag *, std::vector<qsizetype>> positionsOf;
    // Walks the references breadth first. An id is queued only when it enters ids, so shared or
    // circular references are visited once and the walk ends.
    for (; !toVisit.empty(); toVisit.pop_front()) {
        const auto tags = lender->tagsOf.find(toVisit.front());
        if (tags == lender->tagsOf.end())
            continue;
        for (const swf::Tag *tag : tags->second) {
            auto positions = swf::characterIdPositions(*tag);
            // One tag whose ids cannot be located is enough to keep the whole import: a half
            // renumbered character would refer to wrong ones.
            if (!positions)
                return std::nullopt;
            for (const qsizetype position : *positions) {
                const quint16 used = idAt(tag->body, position);
                if (ids.contains(used))
                    continue;
                // If character 12 uses 3, and 65535 is free, ids gets 3 → 65535 and 3 is visited
                // in turn.
                const std::optional<quint16> fresh = freshId();
                if (!fresh)
                    return std::nullopt;
                ids.emplace(used, *fresh);
                toVisit.push_back(used);
            }
            positionsOf.emplace(tag, std::move(*positions));
        }
    }

    std::vector<swf::Tag> tags;
    // Copies in the lender's own order, not the order of the walk, so a definition still precedes
    // the tags that need it. The mapping is complete by now.
    for (const swf::Tag &tag : lender->movie.tags) {
        if (const auto positions = positionsOf.find(&tag); positions != positionsOf.end())
            tags.push_back(renumbered(tag, positions->second, ids));
    }
    if (!names.empty())
        tags.push_back(exportsTag(names));
    return tags;
}

std::optional<quint16> MovieImports::freshId()
{
    // Counts down from 65535 and stops at 0, which is never handed out. If the movie uses 65535
    // the first result is 65534; being marked as used, it is stepped over by the next call.
    while (m_nextFreshId > 0 && m_usedIds.contains(m_nextFreshId))
        --m_nextFreshId;
    if (m_nextFreshId == 0)
        return std::nullopt;
    m_usedIds.insert(m_nextFreshId);
    return m_nextFreshId;
}

swf::Tag MovieImports::renumbered(const swf::Tag &tag, const std::vector<qsizetype> &positions,
                                  const std::map<quint16, quint16> &ids)
{
    // A deep copy, because the lender's bytes are gone once the import is done.
    QByteArray body = tag.body.toByteArray();
    // Ids are read from the original and written to the copy, so none is mapped twice: with 12 → 5
    // and 5 → 65535, a 12 ends as 5. Every position must hold an id in the map, or at() throws.
    for (const qsizetype position : positions)
        qToLittleEndian<quint16>(ids.at(idAt(tag.body, position)), body.data() + position);
    m_bytes.push_back(std::move(body));
    swf::Tag copy = tag;
    // The view is taken from the stored array. Later growth of m_bytes moves the array objects but
    // not the bytes they own.
    copy.body = m_bytes.back();
    rebase(copy.children, tag.body.data(), m_bytes.back().constData());
    return copy;
}

// Imported characters are attached by the names they are imported under.
swf::Tag MovieImports::exportsTag(const std::vector<std::pair<quint16, QString>> &names)
{
    // Builds the tag body by hand: a 16-bit count, then for each name its 16-bit id, the UTF-8
    // text and a zero byte. The name "ball" with id 5 alone takes 2 + 2 + 4 + 1 = 9 bytes.
    QByteArray body(2, '\0');
    qToLittleEndian<quint16>(quint16(names.size()), body.data());
    for (const auto &[id, name] : names) {
        char idBytes[2];
        qToLittleEndian<quint16>(id, idBytes);
        body.append(idBytes, 2).append(name.toUtf8()).append('\0');
    }
    m_bytes.push_back(std::move(body));
    swf::Tag tag;
    tag.code = swf::TagCode::ExportAssets;
    tag.body = m_bytes.back();
    return tag;
}

} // namespace playback
