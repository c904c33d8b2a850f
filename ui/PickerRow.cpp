/*
 * A row holding a read-only QLineEdit and a fixed-width "..." button, side by side with no
 * margins. The edit's mouse presses are filtered so that a press clicks the button whenever the
 * button is enabled. text, setText and clear pass straight to the edit.
 */
#include "ui/PickerRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

PickerRow::PickerRow(const QString& editName, const QString& buttonName, QWidget* parent)
    : QWidget(parent) {
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(editName);
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    m_button = new QPushButton(QStringLiteral("..."), this);
    m_button->setObjectName(buttonName);
    // Without autoDefault, Enter in the surrounding window never lands on this button.
    m_button->setAutoDefault(false);
    m_button->setFixedWidth(30);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
}

QString PickerRow::text() const { return m_edit->text(); }

void PickerRow::setText(const QString& text) { m_edit->setText(text); }

void PickerRow::clear() { m_edit->clear(); }

bool PickerRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress && m_button->isEnabled())
        m_button->click();
    // The base filter's result is returned, so the press still reaches the edit after the click.
    return QWidget::eventFilter(watched, event);
}
