#include "Document.h"

#include "Archive.h"
#include "FileOpener.h"
#include "Paths.h"
#include "VarArgs.h"

Document::~Document() = default;

bool Document::loadFile(const QString& path)
{
    m_docError.clear();
    m_readFailed = false;
    ReadWatch watch;
    Archive archive;
    // A path that names no regular file (a pipe, a folder) is there but
    // cannot be read: the opener reports that as a failed read.
    if (!archive.readFile(path) && !watch.failed()) {
        m_docError = VarArgs::format(QStringLiteral("Cannot open file\n\n%s"), GetCompactPath(path));
        return false;
    }
    const bool ok = archive.isOpen() && loadDocument(archive);
    archive.close();
    // The reader may have stopped at the failure or read on over zeros;
    // either way it holds part of a file at most.
    if (watch.failed()) {
        clearDocument();
        m_docError = watch.failure().message();
        m_readFailed = true;
        return false;
    }
    return ok;
}

bool Document::storeFile(const QString& path)
{
    m_docError.clear();
    Archive archive;
    const QString cannotSave =
        VarArgs::format(QStringLiteral("Cannot save file\n\n%s"), GetCompactPath(path));
    if (!archive.writeFile(path)) {
        m_docError = cannotSave;
        return false;
    }
    if (!storeDocument(archive)) {
        archive.discard();
        if (m_docError.isEmpty())
            m_docError = cannotSave;
        return false;
    }
    if (!archive.close()) {
        m_docError = cannotSave;
        return false;
    }
    return true;
}

void Document::newDocument(int type)
{
    Q_UNUSED(type);
    clearDocument();
}

bool Document::loadDocument(Archive& archive)
{
    Q_UNUSED(archive);
    return false;
}

bool Document::storeDocument(Archive& archive)
{
    Q_UNUSED(archive);
    return false;
}

namespace {

// The default undo step: the stored form.
struct StoredState : DocumentState
{
    Buffer bytes;
};

} // namespace

std::shared_ptr<const DocumentState> Document::saveState()
{
    auto state = std::make_shared<StoredState>();
    Archive ar(state->bytes);
    storeDocument(ar);
    ar.close();
    return state;
}

bool Document::restoreState(const DocumentState& state)
{
    const auto* stored = dynamic_cast<const StoredState*>(&state);
    if (!stored)
        return false;
    Archive ar(stored->bytes);
    return loadDocument(ar);
}
