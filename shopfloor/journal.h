#pragma once

#include <QByteArray>
#include <QDate>

#include "app/LoginRights.h"
#include "ui/FormBase.h"

class Dataset;
class DbGrid;
class QAction;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QMenuBar;
class QPushButton;
class QRadioButton;

// Производство (45)
//
// The foreman's journal: the work records of one date in one shift (4 is overtime), and the
// way into recording new work.
class TForm45 : public FormBase {
    Q_OBJECT
public:
    explicit TForm45(QWidget* parent = nullptr);
    // Opened from the main menu; returns when the window closes.
    void showFromMenu();

    // Written by the login: who logged in (the password serves later windows that reconnect),
    // shift 1 as the current one, and what this login may do here.
    void applyLogin(const QByteArray& login, const QByteArray& password, const LoginRights& rights);

    // The shift the journal shows and new records are booked in: 1, 2, 3, or 4 for overtime.
    int cur_smena = 1;
    QByteArray user_login;
    QByteArray user_password;

    // The journal's date.
    QDate journalDate() const;
    // The list of the current shift.
    Dataset& currentShift() const;
    // After a record was saved elsewhere: the current list is read again in its sort order and
    // stands on the record.
    void showRecord(qint64 id);

private:
    QMenuBar* buildMenu();
    QHBoxLayout* buildShiftRow();
    void buildRecordsGrid();
    QHBoxLayout* buildButtons();
    void connectSignals();

    void dateChosen();
    void shiftChosen(int shift);
    void refresh();
    void addRecord();
    void styleShiftButtons();
    void markDayOff(const QDate& day, bool clearOnWeekday);
    static Dataset& shiftList(int shift);

    QDateEdit* m_dateEdit;            // "DateT"
    QRadioButton* m_shiftButtons[4];  // "RadioButton1".."RadioButton4"
    QCheckBox* m_dayOffBox;           // "CBox1": "Выходной"
    DbGrid* m_recordsGrid;            // "DBGrid2"
    QPushButton* m_addButton;         // "Button1": "Добавить"
    QPushButton* m_refreshButton;     // "Button8": "Обновить"
    QPushButton* m_exitButton;        // "Button4": "Выход"
};
