/*
 * Gives the test process a private home under a temporary folder: config, data, runtime and
 * Documents folders are made, and HOME plus three XDG variables point at them. The runtime folder
 * is owner-only, as the XDG runtime directory must be. UserDocuments() reads QDir::homePath(), so
 * it follows the HOME set here.
 */
#include "TestEnvironment.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    const QString base = m_dir.path();
    QDir(base).mkpath(QStringLiteral("config"));
    QDir(base).mkpath(QStringLiteral("data"));
    QDir(base).mkpath(QStringLiteral("runtime"));
    // A desktop user's home has one; the file prompts start there.
    QDir(base).mkpath(QStringLiteral("Documents"));
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", base.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toLocal8Bit());
}

QString TestEnvironment::dataHome() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString TestEnvironment::configHome() const
{
    return m_dir.path() + QStringLiteral("/config");
}

QString UserDocuments(const QString& name)
{
    const QDir documents(QDir::homePath() + QStringLiteral("/Documents"));
    // With name "a.syx" this gives "<home>/Documents/a.syx"; with no name, the folder itself.
    return name.isEmpty() ? documents.path() : documents.filePath(name);
}
