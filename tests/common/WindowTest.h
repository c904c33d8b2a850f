#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "app/ui/FormBase.h"
#include "app/ui/Messages.h"
#include "common/TestDb.h"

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

    std::unique_ptr<TestDb> m_db;
    QList<MessageRecord> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    std::function<int(FormBase*)> m_drive;  // what the next modal window does
};
