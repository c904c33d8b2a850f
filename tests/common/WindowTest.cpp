/*
 * Installs the seams once per program and resets them for each test. Message boxes are recorded
 * and answered from m_answer, and modal windows wait for their grids' datasets to load before they
 * are handed to m_drive. freshDatabase points the one data module at a new TestDb, and
 * dropDatabase closes that link and drops the database.
 */
#include "common/WindowTest.h"

#include <QTest>

#include "data/DataModule.h"
#include "ui/DbGrid.h"
#include "ui/UserWait.h"
#include "ui/XlsxBook.h"

void WindowTest::installSeams() {
    Messages::setResponder([this](const MessageRecord& m) {
        m_boxes << m;
        if (m_onBox) m_onBox(m);
        // Only Yes/No boxes take m_answer; every other box is answered Ok.
        return m.buttons == MsgButtons::YesNo ? m_answer : QMessageBox::Ok;
    });
    FormBase::setModalHook([this](FormBase* w) {
        // The test acts as a user who looks at the window once its lists are in.
        for (DbGrid* grid : w->findChildren<DbGrid*>())
            if (grid->dataset()) grid->dataset()->waitForLoad();
        // With no driver set, the modal window is closed unanswered as Rejected.
        return m_drive ? m_drive(w) : int(QDialog::Rejected);
    });
    userwait::setViolationHandler(
        [](const QString& violation) { QTest::qFail(qPrintable(violation), __FILE__, __LINE__); });
    // Created once here; each test only reconnects it in freshDatabase.
    DataModule6 = new TDataModule6;
    workbooks::setDocumentsFolder(m_documents.path());
    workbooks::setOpener([this](const QString& path) { m_openedBooks << path; });
}

void WindowTest::freshDatabase() {
    m_db = std::make_unique<TestDb>();
    DataModule6->reconnect(m_db->connectionString());
    DataModule6->delim = QStringLiteral(".");
    m_boxes.clear();
    m_answer = QMessageBox::Yes;
    m_onBox = nullptr;
    m_drive = nullptr;
    m_openedBooks.clear();
}

void WindowTest::dropDatabase() {
    // The module's link is closed before the TestDb destructor drops the database.
    DataModule6->ADO_DB.close();
    m_db.reset();
}

QStringList WindowTest::boxTexts() const {
    QStringList texts;
    for (const MessageRecord& m : m_boxes) texts << m.text;
    return texts;
}

QStringList WindowTest::column(Dataset& ds, const char* name) {
    QStringList out;
    const int col = ds.fieldIndex(QString::fromLatin1(name));
    for (int r = 0; r < ds.recordCount(); ++r) out << ds.text(r, col);
    return out;
}

void WindowTest::doubleClickRow(const QObject* window, const char* grid) {
    emit control<DbGrid>(window, grid)->rowDoubleClicked();
}

void WindowTest::driveByWindow() {
    m_on.clear();
    m_shown.clear();
    m_drive = [this](FormBase* w) {
        m_shown << w;
        const auto it = m_on.constFind(w);
        // A window with no entry in m_on is rejected, but it is still listed in m_shown.
        return it == m_on.cend() ? int(QDialog::Rejected) : (*it)(w);
    };
}

void WindowTest::fillAndSave(FormBase* window, const char* saveButton,
                             std::function<void(FormBase*)> fill) {
    m_drive = [window, button = QByteArray(saveButton), fill = std::move(fill)](FormBase* w) {
        if (w != window) return int(QDialog::Rejected);
        // Preset to Rejected, so a save that is refused and leaves the window open answers
        // Rejected; only a save that accepts the window changes it.
        w->setResult(QDialog::Rejected);
        if (fill) fill(w);
        click(w, button.constData());
        return w->result();
    };
}
