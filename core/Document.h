// Base of every file document.
#pragma once

#include <QString>

#include <memory>

class Archive;

// What an undo step keeps of a document (Document::saveState).
class DocumentState
{
public:
    virtual ~DocumentState() = default;
};

// A document read from and written to one file through an Archive. Subclasses
// override the virtual slots; loadFile and storeFile open the file and hand
// the archive to loadDocument or storeDocument.
class Document
{
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    virtual ~Document();

    // Opens path and returns loadDocument's result. False with the error text
    // "Cannot open file\n\n<path>" when the file cannot be opened. When any
    // read failed, of this file or of one the reader opened itself (see
    // ReadWatch), the load is refused whatever loadDocument made of it: the
    // document is cleared, readFailed() is true and the error text is the
    // failure's "Cannot read file\n\n<path>\n\n<why>". A path that names
    // no regular file (a pipe, a device, a folder) is refused so too, at once.
    virtual bool loadFile(const QString& path);
    // Writes the document through storeDocument into a new file that replaces
    // path only when everything succeeded: a refused or failed write keeps the
    // old file, and the error text then reads "Cannot save file\n\n<path>"
    // unless storeDocument set one of its own.
    virtual bool storeFile(const QString& path);
    virtual void clearDocument() {}
    virtual void newDocument(int type);
    virtual void validateDocument() {}
    virtual bool loadDocument(Archive& archive);
    virtual bool storeDocument(Archive& archive);
    virtual double estimatedSizeMB() const { return 0.0; }

    // Undo steps: the document as it is now, and back to such a state. By
    // default the stored form, written by storeDocument and read back by
    // loadDocument; a document whose parts can stay shared between its steps
    // (a library's patches) keeps them so, and a step then costs little more
    // than its parts' count. restoreState gives false for a state it cannot
    // take back.
    virtual std::shared_ptr<const DocumentState> saveState();
    virtual bool restoreState(const DocumentState& state);

    // The text of the last failure, for the caller to show.
    QString docError() const { return m_docError; }
    void setDocError(const QString& text) { m_docError = text; }
    // The last loadFile was refused because a read failed: reading the file
    // as another kind of document would fail the same way.
    bool readFailed() const { return m_readFailed; }

private:
    QString m_docError;
    bool m_readFailed = false;
};
