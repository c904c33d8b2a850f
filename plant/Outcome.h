#pragma once

#include <QString>

// What an action answers its window: done, or refused with the message the user is shown. A
// refusal has written nothing. Database and conversion errors are not outcomes: they are thrown
// (DbError, InputError), the action's transaction rolls back, and the window's guard shows them.
class Outcome {
public:
    static Outcome done() { return Outcome(); }
    static Outcome refused(const QString& message) {
        Outcome o;
        o.m_refusal = message;
        return o;
    }

    bool isDone() const { return m_refusal.isEmpty(); }
    explicit operator bool() const { return isDone(); }
    const QString& refusal() const { return m_refusal; }

private:
    QString m_refusal;
};

// An outcome that carries what the action made (the key of a new row, a computed price).
template <typename T>
struct Result {
    Outcome outcome;
    T value{};
    bool isDone() const { return outcome.isDone(); }
    explicit operator bool() const { return outcome.isDone(); }
};
