// Native all-data files of the instrument, built byte by byte for the tests
// of their reader.
#pragma once

#include "ES_Document.h"

#include <QByteArray>
#include <QTest>

// A synthetic all-data file: header, catalogue and chunks appended in the
// order they are added. Data chunk bytes after the header hold a pattern of
// their position inside the chunk, so an entry shows where it was read from.
class NativeFileBuilder
{
public:
    explicit NativeFileBuilder(const QByteArray& header = QByteArrayLiteral("A0745 ALL DATA"))
        : m_bytes(ES_Document::CatalogueEnd, '\0')
    {
        m_bytes.replace(0, qMin<qsizetype>(header.size(), 16), header.left(16));
        m_bytes.replace(16, 8, "SECOND  ");
    }

    static char patternAt(quint32 position) { return char((position * 7 + 3) & 0xFF); }

    // Lists tag at offset in the next catalogue entry.
    void list(const QByteArray& tag, quint32 offset)
    {
        QVERIFY(m_listed < ES_Document::CatalogueEntries);
        const int at = ES_Document::CatalogueOffset + m_listed++ * ES_Document::CatalogueEntrySize;
        m_bytes.replace(at, 4, tag.leftJustified(4, '\0', true));
        putUint(at + 4, offset);
    }
    // Appends a chunk with its own tag and size, listed under listedAs (its
    // own tag when empty); a data chunk gets its header length and the
    // pattern up to size. Returns the chunk's offset.
    quint32 add(const QByteArray& ownTag, quint32 size, quint32 headerLength = 48,
                const QByteArray& listedAs = QByteArray())
    {
        const quint32 offset = quint32(m_bytes.size());
        list(listedAs.isEmpty() ? ownTag : listedAs, offset);
        append(ownTag, size, headerLength);
        return offset;
    }
    // A chunk that is not listed (yet).
    quint32 append(const QByteArray& ownTag, quint32 size, quint32 headerLength = 48)
    {
        const quint32 offset = quint32(m_bytes.size());
        const bool data = ownTag.startsWith('D');
        // Sizes past any real chunk are written as a bare header.
        const quint32 length = data && size <= 0x10000 ? qMax<quint32>(size, 44) : (data ? 44 : 8);
        QByteArray chunk(length, '\0');
        for (quint32 i = 0; i < length; ++i)
            chunk[i] = patternAt(i);
        chunk.replace(0, 4, ownTag.leftJustified(4, '\0', true));
        m_bytes.append(chunk);
        putUint(offset + 4, size);
        if (data)
            putUint(offset + 40, headerLength);
        return offset;
    }
    // A count chunk giving count entries.
    quint32 addCount(const QByteArray& tag, int count) { return add(tag, quint32(count * 32 + 32)); }

    void putUint(qsizetype at, quint32 value)
    {
        for (int k = 0; k < 4; ++k)
            m_bytes[at + k] = char(value >> (24 - 8 * k));
    }
    void truncate(qsizetype size) { m_bytes.truncate(size); }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_listed = 0;
};
