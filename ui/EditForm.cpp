/*
 * Builds the save and cancel buttons, places them under the fields and ties showing and closing to
 * the subclass hooks. Save runs through onClicked(), so an error thrown by save() is shown and the
 * window stays open.
 */
#include "ui/EditForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/Guard.h"

EditForm::EditForm(QWidget* parent) : FormBase(parent) {
    m_saveButton = new QPushButton(QStringLiteral("Записать"), this);
    m_saveButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    onClicked(m_saveButton, this, [this] {
        // accept() is reached only when save() returns true; a false return or a thrown error
        // leaves the typed values in place.
        if (save()) accept();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void EditForm::buildLayout(QWidget* fields, const QString& saveName, const QString& cancelName,
                           QList<QPushButton*> extraButtons) {
    m_saveButton->setObjectName(saveName);
    m_cancelButton->setObjectName(cancelName);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : extraButtons) row->addWidget(b);
    row->addWidget(m_saveButton);
    row->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addLayout(row);
}

void EditForm::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, so
    // only a show() from code moves the focus.
    if (m_initialFocus && !event->spontaneous()) m_initialFocus->setFocus();
}

void EditForm::done(int result) {
    FormBase::done(result);
    // accept(), reject() and the close button all end here, so closed() runs once the result is
    // set, whichever way the window closed.
    closed();
}
