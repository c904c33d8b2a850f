#pragma once

#include <QSemaphore>
#include <QString>
#include <atomic>
#include <thread>

// A second workstation on the test database, for races: it runs its statements in a transaction
// it keeps open, so their row locks are held, until the client under test is seen waiting for one
// of them; then it commits or rolls back. Its own libpq connection, its own thread.
class OtherWorkstation {
public:
    // Returns once the statements ran and their locks are held.
    OtherWorkstation(const QString& database, const QString& statements, bool commits);
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    // Waits for the end of its transaction; true when the client did wait for a lock (else the
    // race was not exercised and the test proves nothing).
    bool finish();

private:
    QSemaphore m_locksHeld;
    std::atomic<bool> m_clientWaited{false};
    std::thread m_thread;
};
