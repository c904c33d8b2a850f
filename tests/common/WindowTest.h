#pragma once

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "common/TestDb.h"
#include "data/Dataset.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

// What the tests of the windows share: every message box is recorded and answered (Yes/No
// boxes with m_answer), every modal window is handed to m_drive (closed unanswered when it is
// empty), and each test gets the data module on a fresh database.
class WindowTest : public QObject {
    Q_OBJECT

protected:
    // Call first in initTestCase: installs the seams and creates the data module.
    void installSeams();
    // Call first in init: a fresh database, the answers and the driver reset.
    void freshDatabase();
    // Call last in cleanup.
    void dropDatabase();

    // A control of a window by its designator (its object name). A missing one ends the test
    // program at once with the name, rather than crashing somewhere after it.
    template <typename T = QWidget>
    static T* control(const QObject* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("%s has no %s named %s",
                   qPrintable(window->objectName().isEmpty() ? window->metaObject()->className()
                                                             : window->objectName()),
                   T::staticMetaObject.className(), name);
        return found;
    }
    static void click(const QObject* window, const char* button) {
        control<QPushButton>(window, button)->click();
    }
    // The test's key events know no Cyrillic, so the text goes in as a whole.
    static void type(const QObject* window, const char* edit, const QString& text) {
        QLineEdit* e = control<QLineEdit>(window, edit);
        e->clear();
        e->insert(text);
    }
    static QString text(const QObject* window, const char* edit) {
        return control<QLineEdit>(window, edit)->text();
    }
    // The texts of the message boxes shown so far.
    QStringList boxTexts() const;
    // One column of a dataset's visible rows as texts.
    static QStringList column(Dataset& ds, const char* name);

    std::unique_ptr<TestDb> m_db;
    QList<MessageRecord> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    // Runs as each box is shown, before it is answered (what another workstation does while
    // the user reads the question).
    std::function<void(const MessageRecord&)> m_onBox;
    std::function<int(FormBase*)> m_drive;  // what the next modal window does

    // A double click on the current row of a window's grid, as the user's own.
    static void doubleClickRow(const QObject* window, const char* grid);

    // For flows through several windows: each modal window does what m_on holds for it (a
    // window without an entry is closed unanswered), and m_shown lists the windows shown. Call
    // in init after freshDatabase, which empties m_drive.
    void driveByWindow();
    QHash<const FormBase*, std::function<int(FormBase*)>> m_on;
    // An entry of m_on for a user who acts in the window and leaves the result as it stands.
    static std::function<int(FormBase*)> acting(std::function<void()> user) {
        return [user = std::move(user)](FormBase* w) {
            user();
            return w->result();
        };
    }
    QList<FormBase*> m_shown;

    // Workbooks go into a folder of the test program, and the desktop is never asked to open
    // one: the books that would have been opened are listed here instead.
    QTemporaryDir m_documents;
    QStringList m_openedBooks;

    // Edit windows: every showing of `window` gets `fill` and then a click on its save button,
    // and answers the window's result: Accepted when it saved, Rejected when the save was
    // refused and the window stayed open. Other windows close unanswered.
    void fillAndSave(FormBase* window, const char* saveButton,
                     std::function<void(FormBase*)> fill = {});
};
