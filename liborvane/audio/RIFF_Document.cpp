#include "RIFF_Document.h"

#include "Archive.h"
#include "PcmCodec.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int HeaderSize = 8; // identifier and size

bool isInfoList(const RIFF_Chunk* chunk)
{
    return chunk != nullptr && chunk->id == QLatin1String("INFO");
}

} // namespace

RIFF_Chunk::RIFF_Chunk(RIFF_Chunk* parent) : parent(parent) {}

RIFF_Chunk::~RIFF_Chunk()
{
    clearList();
}

void RIFF_Chunk::clearList()
{
    qDeleteAll(list);
    list.clear();
}

bool RIFF_Chunk::read(Archive& ar, int level)
{
    ChunkHeader header;
    return header.read(ar, ar.size(), parent) && readBody(ar, header, level, nullptr);
}

bool RIFF_Chunk::ChunkHeader::read(Archive& ar, qint64 end, const RIFF_Chunk* parent)
{
    if (ar.remaining() < HeaderSize) {
        // The file ends inside the header: the chunk is lost.
        ar.seek(ar.size());
        return false;
    }
    id = ar.readTag();
    declared = ar.readValueR(4);
    // The pad byte of an odd size belongs to the chunk's room in the file.
    const qint64 rounded = declared + (declared & 1);
    const qint64 room = qMin(rounded, qMax<qint64>(0, qMin<qint64>(end, ar.size()) - ar.pos()));
    size = qint32(qMin<qint64>(room, INT_MAX - 1));
    offset = ar.pos();
    // The file ends before the chunk does (not the list around it).
    cutByFile = offset + size < ar.pos() + rounded && offset + size >= ar.size();
    isList = id == QLatin1String("LIST") && !isInfoList(parent) && size >= 4;
    // A list is known by its list type.
    if (isList)
        id = ar.readTag();
    return true;
}

bool RIFF_Chunk::readBody(Archive& ar, const ChunkHeader& header, int level, const RIFF_Document* owner)
{
    id = QString(header.id.text());
    size = header.size;
    offset = header.offset;
    const qint64 chunkEnd = offset + size;
    if (!header.isList) {
        const int held = int(qMin<qint64>(header.declared, size));
        if (owner == nullptr || owner->readsData(*this)) {
            PcmCodec::allocateUnset(data, held);
            // The chunk lies within the file: its read fails only when the
            // file refuses it, and then the walk ends (loadFile tells why).
            if (held > 0 && !ar.readRaw(data.data(), held)) {
                data.reset();
                return false;
            }
        }
        ar.seek(chunkEnd);
        return true;
    }
    if (level >= MaxDepth) {
        // Deeper than any real file nests: kept, but not descended into.
        ar.seek(chunkEnd);
        return true;
    }
    while (!ar.reached(chunkEnd)) {
        if (chunkEnd - ar.pos() < HeaderSize && !header.cutByFile) {
            // Too few bytes for another header: filler up to the list's end.
            // (A file that ends there instead has lost the rest of the list.)
            ar.seek(chunkEnd);
            break;
        }
        if (!readSubChunk(ar, level + 1, chunkEnd, owner))
            return false;
    }
    return true;
}

bool RIFF_Chunk::readSubChunk(Archive& ar, int level, qint64 end, const RIFF_Document* owner)
{
    ChunkHeader header;
    if (!header.read(ar, end, this))
        return false;
    // A chunk the format never looks at is passed over unread: a file of
    // many small chunks costs no memory for those.
    if (owner != nullptr && !owner->keepsChunk(*this, header.id.text())) {
        ar.seek(header.offset + header.size);
        return true;
    }
    auto* sub = new RIFF_Chunk(this);
    if (!sub->readBody(ar, header, level, owner)) {
        delete sub;
        return false;
    }
    list.append(sub);
    return true;
}

RIFF_Chunk* RIFF_Chunk::getChunk(QString id)
{
    while (id.size() < 4)
        id += QLatin1Char(' ');
    for (RIFF_Chunk* chunk : std::as_const(list)) {
        if (chunk->id == id)
            return chunk;
    }
    return nullptr;
}

RIFF_Chunk* RIFF_Chunk::getChunk(const QString& listId, const QString& id)
{
    RIFF_Chunk* outer = getChunk(listId);
    return outer != nullptr ? outer->getChunk(id) : nullptr;
}

RIFF_List* RIFF_Chunk::getList(const QString& id)
{
    RIFF_Chunk* chunk = getChunk(id);
    return chunk != nullptr ? &chunk->list : nullptr;
}

QString RIFF_Chunk::text() const
{
    return data.readText(0);
}

RIFF_Document::RIFF_Document() : root(nullptr) {}

RIFF_Document::~RIFF_Document() = default;

void RIFF_Document::clearDocument()
{
    root.clearList();
}

bool RIFF_Document::loadDocument(Archive& ar)
{
    clearDocument();
    if (ar.readText(4) != QLatin1String("RIFF"))
        return false;
    ar.readValueR(4); // the whole file is read, whatever the header says
    root.id = ar.readText(4);
    // A chunk cut by the end of the file ends the walk; what was read
    // before it stays.
    do {
        root.readSubChunk(ar, 1, ar.size(), this);
    } while (!ar.eof());
    // A read the file refused ended the walk: what it left is not parsed.
    return ar.readError().isEmpty();
}

bool RIFF_Document::readsData(const RIFF_Chunk& chunk) const
{
    Q_UNUSED(chunk);
    return true;
}

bool RIFF_Document::keepsChunk(const RIFF_Chunk& list, QLatin1StringView id) const
{
    Q_UNUSED(list);
    Q_UNUSED(id);
    return true;
}

bool RIFF_Document::isLookedUp(const RIFF_Chunk& list, QLatin1StringView id,
                               std::initializer_list<ChunkPath> paths) const
{
    for (const ChunkPath& path : paths) {
        if (id != QLatin1StringView(path.id))
            continue;
        const bool inPlace = path.list == nullptr ? &list == &root
                                                  : list.parent == &root && list.id == QLatin1StringView(path.list);
        // getChunk finds the first of an id: a later one is never looked up.
        if (inPlace && std::none_of(list.list.cbegin(), list.list.cend(),
                                    [id](const RIFF_Chunk* kept) { return kept->id == id; }))
            return true;
    }
    return false;
}

bool RIFF_Document::storeDocument(Archive& ar)
{
    Q_UNUSED(ar);
    return true;
}

QString ReadRIFFHeader(const QString& path)
{
    Archive ar;
    if (!ar.readFile(path))
        return QString();
    const QString tag = ar.readText(4);
    ar.readUINT();
    return tag + ar.readText(4);
}
