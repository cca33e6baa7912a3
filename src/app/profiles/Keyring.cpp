/*
 * Implements the keyring three ways: DesktopKeyring runs QtKeychain read, write and delete jobs
 * and waits for each one, MemoryKeyring keeps entries in a hash, and keyring() returns the
 * installed one or a shared DesktopKeyring. Each desktop call counts a store request and then maps
 * the job's outcome to Ok, NotFound or Unavailable. Any outcome other than success, a missing
 * entry or the user refusing access marks the store gone, and later calls return Unavailable
 * without asking it.
 */
#include "app/profiles/Keyring.h"

#include "access/StatementRunner.h"

#include <qt6keychain/keychain.h>

namespace {

// All entries share this service name; the key passed in tells them apart.
const QString kService = QStringLiteral("Quarzel");

struct JobOutcome
{
    bool finished = false;
    // error is read only when finished is true; until then the outcome defaults to a failure.
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Starts the job and waits for it through the statement runner's wait (the
// working window, modal, so no other window takes input and nothing else
// starts meanwhile), at most timeoutMs. The job deletes itself when it
// finishes, also after a timeout, so nothing here outlives the wait.
JobOutcome runJob(QKeychain::Job *job, int timeoutMs)
{
    // Held by shared_ptr so the finished handler, which can run after a timeout ended the wait,
    // still writes into live memory.
    auto outcome = std::make_shared<JobOutcome>();
    job->setAutoDelete(true);
    // Without a secret store the job fails rather than keeping the password somewhere else.
    job->setInsecureFallback(false);
    StatementRunner::Await(
        [&](std::function<void()> ended) {
            // The job is the connection's context object, so the connection ends when the job
            // deletes itself.
            QObject::connect(job, &QKeychain::Job::finished, job, [outcome, ended](QKeychain::Job *done) {
                outcome->finished = true;
                outcome->error = done->error();
                // Text is taken only from a read job, and only when it reported no error.
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && !done->error())
                    outcome->text = read->textData();
                ended();
            });
            job->start();
        },
        timeoutMs);
    // After a timeout finished is still false, which the callers treat as an unavailable store.
    return *outcome;
}

} // namespace

Keyring::Result DesktopKeyring::Read(const QString &key, QString &password)
{
    if (m_gone)
        return Result::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    // Counted before the job runs, so a request that times out counts too.
    ++m_storeRequests;
    const JobOutcome out = runJob(job, m_timeoutMs);
    // Example: a read that finishes with EntryNotFound gives NotFound and keeps the store in use;
    // a read that times out gives Unavailable and sets m_gone.
    if (out.finished && out.error == QKeychain::NoError) {
        password = out.text;
        return Result::Ok;
    }
    if (out.finished && out.error == QKeychain::EntryNotFound)
        return Result::NotFound;
    // The user declining to open the keyring is an answer for this call only.
    if (!(out.finished && out.error == QKeychain::AccessDeniedByUser))
        m_gone = true;
    return Result::Unavailable;
}

Keyring::Result DesktopKeyring::Write(const QString &key, const QString &password)
{
    if (m_gone)
        return Result::Unavailable;
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(password);
    ++m_storeRequests;
    const JobOutcome out = runJob(job, m_timeoutMs);
    if (out.finished && out.error == QKeychain::NoError)
        return Result::Ok;
    if (!(out.finished && out.error == QKeychain::AccessDeniedByUser))
        m_gone = true;
    return Result::Unavailable;
}

Keyring::Result DesktopKeyring::Remove(const QString &key)
{
    if (m_gone)
        return Result::Unavailable;
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    ++m_storeRequests;
    const JobOutcome out = runJob(job, m_timeoutMs);
    if (out.finished && out.error == QKeychain::NoError)
        return Result::Ok;
    if (out.finished && out.error == QKeychain::EntryNotFound)
        return Result::NotFound;
    if (!(out.finished && out.error == QKeychain::AccessDeniedByUser))
        m_gone = true;
    return Result::Unavailable;
}

Keyring::Result MemoryKeyring::Read(const QString &key, QString &password)
{
    // Calls are counted even while unavailable, so a test can see that a caller asked.
    ++m_calls;
    if (!m_available)
        return Result::Unavailable;
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return Result::NotFound;
    password = *it;
    return Result::Ok;
}

Keyring::Result MemoryKeyring::Write(const QString &key, const QString &password)
{
    ++m_calls;
    if (!m_available)
        return Result::Unavailable;
    // insert replaces a password already stored under the key.
    m_entries.insert(key, password);
    return Result::Ok;
}

Keyring::Result MemoryKeyring::Remove(const QString &key)
{
    ++m_calls;
    if (!m_available)
        return Result::Unavailable;
    // remove returns how many entries it removed; zero means the key was absent.
    return m_entries.remove(key) ? Result::Ok : Result::NotFound;
}

namespace {

Keyring *g_installed = nullptr;

} // namespace

Keyring &keyring()
{
    if (g_installed)
        return *g_installed;
    // Built on the first call made without an installed keyring, with the default 30000 ms
    // timeout.
    static DesktopKeyring desktop;
    return desktop;
}

Keyring *installKeyring(Keyring *k)
{
    Keyring *previous = g_installed;
    g_installed = k;
    return previous;
}
