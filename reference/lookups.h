#pragma once

#include <QString>
#include <functional>
#include <map>

#include "plant/Outcome.h"
#include "ui/Refusal.h"

class Dataset;
class DbLookupCombo;

// What the reference windows share.

// The departments by name: the list of every department lookup box of an edit window.
extern const QString departmentsByNameSql;

// The key of a lookup box as the reference rows keep it; a box never chosen is 0.
qint64 lookupKey(const DbLookupCombo* box);

// The search of the lists by the start of the name (the typed text comes with its quotes
// doubled).
QString captionStartsWith(const QString& typed);

// A text field of the record a list stands on, without the blanks the columns pad it with.
QString trimmedField(const Dataset& record, const char* name);

// The hand-backs a list runs for the windows that open it to pick a record, by the caller's
// number. Each caller registers its own once, so the list depends on none of them.
template <class HandBack>
class PickRegistry {
public:
    // An empty hand-back removes the caller's registration.
    void set(int callerTag, HandBack handBack) {
        if (handBack)
            m_handBacks[callerTag] = std::move(handBack);
        else
            m_handBacks.erase(callerTag);
    }
    // The hand-back of a caller; null for a number nobody registered.
    const HandBack* find(int callerTag) const {
        const auto it = m_handBacks.find(callerTag);
        return it == m_handBacks.end() ? nullptr : &it->second;
    }

private:
    std::map<int, HandBack> m_handBacks;
};
