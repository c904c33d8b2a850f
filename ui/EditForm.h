#pragma once

#include "ui/FormBase.h"

class QPushButton;

// An edit window: its fields above a row of buttons at the right-hand end, "Записать" (the
// default button) and "Отмена". "Записать" runs save() through the default error display and
// closes the window as accepted once save() says the record is written; "Отмена" and Esc close
// it unsaved. Every showing puts the focus on the initial field; every closing, saved or not,
// runs closed() so the window can let go of its lookup lists.
class EditForm : public FormBase {
    Q_OBJECT
public:
    explicit EditForm(QWidget* parent = nullptr);

protected:
    // Lays the window out: the fields, then the button row with any extra buttons before
    // "Записать" and "Отмена". The two get the window's own designators as object names.
    void buildLayout(QWidget* fields, const QString& saveName, const QString& cancelName,
                     QList<QPushButton*> extraButtons = {});
    void setInitialFocus(QWidget* field) { m_initialFocus = field; }

    // Writes the record; true when it is written and the window may close.
    virtual bool save() = 0;
    // Runs whenever the window closes, after the result is set.
    virtual void closed() {}

    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QPushButton* m_saveButton;
    QPushButton* m_cancelButton;
    QWidget* m_initialFocus = nullptr;
};
