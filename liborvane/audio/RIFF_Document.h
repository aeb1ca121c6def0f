// A read-only reader of RIFF files into a tree of chunks in memory, and the
// probe that tells sample files apart by their first twelve bytes.
//
// The format documents built on it (WAV, SoundFont, DLS, Akai programs) let
// it read the whole file, then pick the chunks they need by their
// four-character identifiers; those that look up only a few say which
// (keepsChunk), and the others are passed over unread. A "LIST" chunk takes
// its list type as its identifier and holds its sub-chunks; inside an "INFO"
// list every sub-chunk is data, whatever its identifier. Sizes are
// little-endian.
//
// Nothing in the file is trusted: a chunk never holds more bytes than the
// list around it and the file have left, a size field is never allocated
// before it is cut to that, and lists nested deeper than MaxDepth are kept
// empty instead of being descended into. The pad byte after an odd-sized
// chunk is skipped; it is no part of the chunk's data. A file that ends
// inside a chunk header keeps everything read before that header; a whole
// header of an empty chunk at the very end is a chunk like any other.
//
// The tree is compact, so that a file of a great many small or empty chunks
// costs a few dozen bytes for each: a chunk is a small record, kept with the
// others of its tree in blocks (no allocation of its own), its identifier is
// held in place, and the bytes of the data chunks lie in a few blocks the
// tree shares out (data() gives a chunk's bytes without a copy). A list is
// walked from its first sub-chunk to the next. The root of a tree (a chunk
// without a parent, such as a document's) owns every chunk below it; they
// live until it is cleared or destroyed.
#pragma once

#include "Archive.h"
#include "Buffer.h"
#include "Document.h"

#include <QString>

#include <initializer_list>
#include <iterator>

class RIFF_Chunk;
class RIFF_Document;

// A chunk's four-character identifier, held in place: its characters before
// the first zero byte, as Archive::readText(4) gives them.
class RIFF_Id
{
public:
    RIFF_Id() = default;
    RIFF_Id(const ChunkTag& tag);

    QLatin1StringView text() const;
    QString toString() const { return QString(text()); }
    operator QString() const { return toString(); }
    qsizetype size() const { return text().size(); }

    bool operator==(QLatin1StringView other) const { return text() == other; }
    bool operator==(const QString& other) const { return text() == other; }

private:
    char m_bytes[4] = {}; // zero after the last character
};

// The sub-chunks of a list in file order, walked from the first to the next;
// the tree holds them. size() and operator[] walk too.
class RIFF_List
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RIFF_Chunk*;
        using difference_type = std::ptrdiff_t;
        using pointer = RIFF_Chunk* const*;
        using reference = RIFF_Chunk*;

        const_iterator() = default;
        explicit const_iterator(RIFF_Chunk* chunk) : m_chunk(chunk) {}
        RIFF_Chunk* operator*() const { return m_chunk; }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const { return m_chunk == other.m_chunk; }

    private:
        RIFF_Chunk* m_chunk = nullptr;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(m_first); }
    const_iterator end() const { return const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    bool isEmpty() const { return m_first == nullptr; }
    qsizetype size() const;
    RIFF_Chunk* first() const { return m_first; } // null for an empty list
    RIFF_Chunk* operator[](qsizetype i) const;    // null past the end

private:
    friend class RIFF_Chunk;

    RIFF_Chunk* m_first = nullptr;
};

class RIFF_Chunk
{
public:
    // A list this deep (a top-level chunk is at depth 1) is kept without
    // its sub-chunks: no real file nests so far.
    static constexpr int MaxDepth = 32;

    // A root without a parent, or a chunk whose sub-chunks the tree of its
    // parent's root holds.
    explicit RIFF_Chunk(RIFF_Chunk* parent);
    ~RIFF_Chunk(); // a root frees its whole tree
    RIFF_Chunk(const RIFF_Chunk&) = delete;
    RIFF_Chunk& operator=(const RIFF_Chunk&) = delete;

    // Reads this chunk and, for a list, everything under it, within what is
    // left of the archive. level is 1 for a top-level chunk. False when the
    // data ended inside the header of this chunk or of one below it; the
    // chunk is then incomplete and the caller drops it.
    bool read(Archive& ar, int level);

    // The first direct sub-chunk with that identifier (shorter ones are
    // padded with blanks: "fmt" finds "fmt "); null if none.
    RIFF_Chunk* getChunk(QString id) const;
    // getChunk(list), then getChunk(id) on it.
    RIFF_Chunk* getChunk(const QString& list, const QString& id) const;
    // The sub-chunks of getChunk(id); null if it is missing.
    RIFF_List* getList(const QString& id) const;
    // A data chunk's bytes without the pad byte, shared with the tree; empty
    // for a list and for a chunk whose format reads it from the file itself.
    Buffer data() const;
    // The number of bytes data() holds, or would hold when the format reads
    // them from the file: the size the header gives, cut to the file.
    qint32 dataSize() const { return m_dataSize; }
    // The data as text, up to its first zero byte.
    QString text() const;

    // Forgets every sub-chunk; a root frees its whole tree.
    void clearList();

    RIFF_Chunk* parent;
    RIFF_Id id;        // a list's list type
    qint32 size = 0;   // the header's size rounded up to even, cut to what the file holds
    qint64 offset = 0; // where the chunk's bytes begin in the file
    RIFF_List list;    // a list's sub-chunks in file order

private:
    friend class RIFF_Document;
    friend class RIFF_List;
    struct Tree;

    // A chunk's header as read, its room cut to the list around it and the
    // file.
    struct ChunkHeader
    {
        ChunkTag id; // a list's list type
        qint64 declared = 0;
        qint64 offset = 0;
        qint32 size = 0;
        bool cutByFile = false; // the file ends before the chunk's room does
        bool isList = false;

        // Within end, under parent. False when the data ends inside it.
        bool read(Archive& ar, qint64 end, const RIFF_Chunk* parent);
    };

    // The tree of this chunk's root, made on the first read.
    Tree& tree();
    const Tree* tree() const;
    // Takes the header and reads what follows it; owner, when given, decides
    // which chunks are kept and which data chunks are read. False as read().
    bool readBody(Archive& ar, const ChunkHeader& header, int level, const RIFF_Document* owner);
    // The next chunk within end into this list after last (null: first), or
    // past it when owner does not keep it. False as read().
    bool readSubChunk(Archive& ar, int level, qint64 end, const RIFF_Document* owner, RIFF_Chunk*& last);

    union {
        RIFF_Chunk* m_next; // below a root: the next chunk of the parent's list
        Tree* m_tree;       // a root (no parent): the chunks below it and their bytes
    };
    qint32 m_dataSize = 0; // see dataSize()
    qint32 m_block = -1;   // the tree's block of the data's bytes; -1: none held
};

class RIFF_Document : public Document
{
public:
    RIFF_Document();
    ~RIFF_Document() override;

    // Deletes the tree; the root's id stays.
    void clearDocument() override;
    // False, with an empty tree, when the file is not RIFF. Otherwise reads
    // chunks up to the end of the file (not of the size the header gives).
    bool loadDocument(Archive& ar) override;
    // The tree is never written back: writes nothing and returns true.
    bool storeDocument(Archive& ar) override;

    // Whether loading reads a data chunk's bytes into the tree. A format
    // that reads a chunk from the file itself (at its offset), into a sound
    // of its own, says no for it, so that the bytes are not held twice; the
    // chunk then stands in the tree with its size and dataSize(), and no data.
    virtual bool readsData(const RIFF_Chunk& chunk) const;
    // Whether loading keeps a chunk (a list: by its list type) that would
    // stand in list. A format that looks up only some chunks says no for the
    // others: they are passed over unread, so a file of a great many small
    // chunks costs no memory for them. Every chunk by default.
    virtual bool keepsChunk(const RIFF_Chunk& list, QLatin1StringView id) const;

    RIFF_Chunk root; // id: the form type ("WAVE", "sfbk", ...); list: the top-level chunks

protected:
    // A chunk a format looks up with getChunk: its id, and the id of the
    // top-level list that holds it (null: the top level itself).
    struct ChunkPath
    {
        const char* list;
        const char* id;
    };
    // keepsChunk for a format that looks up only the chunks of paths: true
    // for the first chunk of one of those places and ids, the one getChunk
    // finds.
    bool isLookedUp(const RIFF_Chunk& list, QLatin1StringView id, std::initializer_list<ChunkPath> paths) const;
};

// The first four bytes of the file followed by the four at offset 8 ("RIFFWAVE",
// "FORMAIFF", ...); "" when the file cannot be opened.
QString ReadRIFFHeader(const QString& path);
