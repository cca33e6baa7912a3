#pragma once

#include <QString>

// Where the program's files live. The program directory holds the shipped data
// (lan.ini, the help pages, pictures, the animation); the data directory holds
// the files the program writes (quarzel.ini, profile.dat, scratch tables).
// Run from the build tree both are the executable's directory; an installed
// copy reads its share folder and writes to the user's configuration folder.
// Passed to whoever needs it, never global. Neither ends with a separator.
class ProgramPaths
{
public:
    // Both directories are dir (tests, and a program directory that is writable).
    static ProgramPaths InDirectory(const QString &dir);
    // Decides for the directory of the running executable, as described above.
    // The data directory is created when it does not exist yet.
    static ProgramPaths ForExecutable(const QString &executableDir);

    const QString &ProgramDir() const { return m_programDir; }
    const QString &DataDir() const { return m_dataDir; }

    // A shipped file or folder, e.g. "lan.ini", "help".
    QString ProgramFile(const QString &name) const { return m_programDir + QLatin1Char('/') + name; }
    // A written file, e.g. "quarzel.ini", "profile.dat".
    QString DataFile(const QString &name) const { return m_dataDir + QLatin1Char('/') + name; }

private:
    QString m_programDir;
    QString m_dataDir;
};
