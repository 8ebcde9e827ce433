#pragma once

#include "playback/folderloader.h"
#include "swf/movie.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace playback {

// Puts in place of each ImportAssets tag of a movie's main timeline the characters it imports, read
// at load from the movie beside it that exports them: the imported character takes the id the
// import gives it, what it uses ids of its own that no character of the movie has. An import that
// cannot be read or is not exported is absent, as in Flash. An import from the network or from
// outside the folder, or of characters that cannot be renumbered, stays in the movie, whose
// classification then refuses it.
class MovieImports final
{
public:
    // More imports than this in one movie stay in it.
    static constexpr int maxImportedMovies = 8;

    explicit MovieImports(QString folder) : m_loader(std::move(folder)) {}

    void resolve(swf::Movie &movie);
    // The bytes the tags put in hold: they live as long as the movie's tags.
    std::vector<QByteArray> takeBytes() { return std::move(m_bytes); }

private:
    // The tags that replace an import, or none when it stays.
    std::optional<std::vector<swf::Tag>> imported(const swf::Tag &importTag);
    std::optional<quint16> freshId();
    swf::Tag renumbered(const swf::Tag &tag, const std::vector<qsizetype> &positions,
                        const std::map<quint16, quint16> &ids);
    swf::Tag exportsTag(const std::vector<std::pair<quint16, QString>> &names);

    FolderLoader m_loader;
    QSet<quint16> m_usedIds;
    quint16 m_nextFreshId = 0xFFFF;
    int m_reads = 0;
    std::vector<QByteArray> m_bytes;
};

} // namespace playback
