#include "RIFF_Document.h"

#include "Archive.h"
#include "PcmCodec.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

constexpr int HeaderSize = 8; // identifier and size

bool isInfoList(const RIFF_Chunk* chunk)
{
    return chunk != nullptr && chunk->id == QLatin1String("INFO");
}

} // namespace

// What a file of a great many empty chunks costs for each (on a 64-bit
// system), besides its place in its list.
static_assert(sizeof(void*) != 8 || sizeof(RIFF_Chunk) <= 48, "a chunk's record has grown");

// The chunks below a root and the bytes of their data.
struct RIFF_Chunk::Tree
{
    // Chunks are made in blocks that never move, so that every chunk keeps
    // its address; the blocks grow from the first to the largest, so that a
    // file of a few chunks takes little.
    static constexpr int FirstBlock = 16;
    static constexpr int LargestBlock = 1024;
    // Data chunks smaller than this share blocks of up to this many bytes;
    // a larger one has a block of its own.
    static constexpr qsizetype SharedBlock = 64 * 1024;
    // The most bytes of the file between two data chunks (headers, skipped
    // chunks) that a shared block holds, as zeros, to take both.
    static constexpr qsizetype MaxGap = 64;

    struct Chunks
    {
        RIFF_Chunk* first = nullptr;
        int capacity = 0;
        int used = 0;
    };
    // Bytes of the file from at on, as far as the data chunks in them go.
    struct Bytes
    {
        qint64 at = 0;
        QByteArray bytes;
    };

    ~Tree() { clear(); }

    RIFF_Chunk* make(RIFF_Chunk* parent);
    // count bytes of ar, which stands at the file's position at, into a
    // block; the block's index, or -1 when they cannot be read.
    int read(Archive& ar, qint64 at, qint32 count);
    // count bytes of the block, read from the file's position at, shared.
    Buffer bytesAt(int block, qint64 at, qint32 count) const;
    void clear();

    std::vector<Chunks> chunks;
    std::vector<Bytes> data;
};

RIFF_Chunk* RIFF_Chunk::Tree::make(RIFF_Chunk* parent)
{
    if (chunks.empty() || chunks.back().used == chunks.back().capacity) {
        const int capacity = chunks.empty() ? FirstBlock : qMin(LargestBlock, 2 * chunks.back().capacity);
        chunks.push_back({std::allocator<RIFF_Chunk>().allocate(capacity), capacity, 0});
    }
    Chunks& block = chunks.back();
    return new (block.first + block.used++) RIFF_Chunk(parent);
}

int RIFF_Chunk::Tree::read(Archive& ar, qint64 at, qint32 count)
{
    if (count >= SharedBlock) {
        Buffer own;
        PcmCodec::allocateUnset(own, count);
        if (!ar.readRaw(own.data(), count))
            return -1;
        data.push_back({at, own.bytes()});
        return int(data.size() - 1);
    }
    const Bytes* last = data.empty() ? nullptr : &data.back();
    qint64 gap = last != nullptr ? at - (last->at + last->bytes.size()) : -1;
    if (gap < 0 || gap > MaxGap || last->bytes.size() + gap + count > SharedBlock) {
        if (last != nullptr && last->bytes.size() < SharedBlock)
            data.back().bytes.squeeze(); // no more bytes go there
        data.push_back({at, QByteArray()});
        gap = 0;
    }
    QByteArray& block = data.back().bytes;
    const qsizetype start = block.size() + gap;
    if (start + count > block.capacity())
        block.reserve(qMin(SharedBlock, qMax(start + count, 2 * block.capacity())));
    block.append(gap, '\0');
    block.resize(start + count);
    if (ar.readRaw(block.data() + start, count))
        return int(data.size() - 1);
    block.truncate(start - gap);
    return -1;
}

Buffer RIFF_Chunk::Tree::bytesAt(int block, qint64 at, qint32 count) const
{
    Buffer out;
    if (block >= 0 && std::size_t(block) < data.size()) {
        const Bytes& b = data[std::size_t(block)];
        out.share(b.bytes, at - b.at, count);
    }
    return out;
}

void RIFF_Chunk::Tree::clear()
{
    for (const Chunks& block : chunks) {
        std::destroy_n(block.first, block.used);
        std::allocator<RIFF_Chunk>().deallocate(block.first, std::size_t(block.capacity));
    }
    chunks.clear();
    data.clear();
}

RIFF_List::const_iterator& RIFF_List::const_iterator::operator++()
{
    m_chunk = m_chunk->m_next;
    return *this;
}

RIFF_List::const_iterator RIFF_List::const_iterator::operator++(int)
{
    const const_iterator before = *this;
    ++*this;
    return before;
}

qsizetype RIFF_List::size() const
{
    return std::distance(begin(), end());
}

RIFF_Chunk* RIFF_List::operator[](qsizetype i) const
{
    RIFF_Chunk* chunk = m_first;
    for (; chunk != nullptr && i > 0; --i)
        chunk = chunk->m_next;
    return i == 0 ? chunk : nullptr;
}

RIFF_Id::RIFF_Id(const ChunkTag& tag)
{
    std::copy_n(tag.bytes, qBound(0, tag.size, 4), m_bytes);
}

QLatin1StringView RIFF_Id::text() const
{
    qsizetype n = 0;
    while (n < 4 && m_bytes[n] != '\0')
        ++n;
    return QLatin1StringView(m_bytes, n);
}

RIFF_Chunk::RIFF_Chunk(RIFF_Chunk* parent) : parent(parent), m_next(nullptr) {}

RIFF_Chunk::~RIFF_Chunk()
{
    if (parent == nullptr)
        delete m_tree;
}

void RIFF_Chunk::clearList()
{
    list.m_first = nullptr;
    if (parent == nullptr && m_tree != nullptr)
        m_tree->clear();
}

RIFF_Chunk::Tree& RIFF_Chunk::tree()
{
    RIFF_Chunk* root = this;
    while (root->parent != nullptr)
        root = root->parent;
    if (root->m_tree == nullptr)
        root->m_tree = new Tree;
    return *root->m_tree;
}

const RIFF_Chunk::Tree* RIFF_Chunk::tree() const
{
    const RIFF_Chunk* root = this;
    while (root->parent != nullptr)
        root = root->parent;
    return root->m_tree;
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
    id = header.id;
    size = header.size;
    offset = header.offset;
    const qint64 chunkEnd = offset + size;
    if (!header.isList) {
        m_dataSize = qint32(qMin<qint64>(header.declared, size));
        m_block = -1;
        if ((owner == nullptr || owner->readsData(*this)) && m_dataSize > 0) {
            m_block = tree().read(ar, offset, m_dataSize);
            // The chunk lies within the file: its read fails only when the
            // file refuses it, and then the walk ends (loadFile tells why).
            if (m_block < 0)
                return false;
        }
        ar.seek(chunkEnd);
        return true;
    }
    if (level >= MaxDepth) {
        // Deeper than any real file nests: kept, but not descended into.
        ar.seek(chunkEnd);
        return true;
    }
    // Sub-chunks go after those read before.
    RIFF_Chunk* last = list.m_first;
    while (last != nullptr && last->m_next != nullptr)
        last = last->m_next;
    while (!ar.reached(chunkEnd)) {
        if (chunkEnd - ar.pos() < HeaderSize && !header.cutByFile) {
            // Too few bytes for another header: filler up to the list's end.
            // (A file that ends there instead has lost the rest of the list.)
            ar.seek(chunkEnd);
            break;
        }
        if (!readSubChunk(ar, level + 1, chunkEnd, owner, last))
            return false;
    }
    return true;
}

bool RIFF_Chunk::readSubChunk(Archive& ar, int level, qint64 end, const RIFF_Document* owner,
                              RIFF_Chunk*& last)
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
    // A sub-chunk the file ends in is left out of the list.
    RIFF_Chunk* sub = tree().make(this);
    if (!sub->readBody(ar, header, level, owner))
        return false;
    (last != nullptr ? last->m_next : list.m_first) = sub;
    last = sub;
    return true;
}

RIFF_Chunk* RIFF_Chunk::getChunk(QString id) const
{
    while (id.size() < 4)
        id += QLatin1Char(' ');
    for (RIFF_Chunk* chunk : list) {
        if (chunk->id == id)
            return chunk;
    }
    return nullptr;
}

RIFF_Chunk* RIFF_Chunk::getChunk(const QString& listId, const QString& id) const
{
    RIFF_Chunk* outer = getChunk(listId);
    return outer != nullptr ? outer->getChunk(id) : nullptr;
}

RIFF_List* RIFF_Chunk::getList(const QString& id) const
{
    RIFF_Chunk* chunk = getChunk(id);
    return chunk != nullptr ? &chunk->list : nullptr;
}

Buffer RIFF_Chunk::data() const
{
    const Tree* held = m_block >= 0 ? tree() : nullptr;
    return held != nullptr ? held->bytesAt(m_block, offset, m_dataSize) : Buffer();
}

QString RIFF_Chunk::text() const
{
    return data().readText(0);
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
    root.id = ar.readTag();
    // A chunk cut by the end of the file ends the walk; what was read
    // before it stays.
    RIFF_Chunk* last = nullptr;
    do {
        root.readSubChunk(ar, 1, ar.size(), this, last);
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
