#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// A picker row of an edit window: a read-only box showing what was picked and its "..." button
// that opens the picker. A click in the box presses the button too.
class PickerRow : public QWidget {
    Q_OBJECT
public:
    // The box and the button keep the window's designators as object names.
    PickerRow(const QString& editName, const QString& buttonName, QWidget* parent);

    QLineEdit* edit() const { return m_edit; }
    QPushButton* button() const { return m_button; }
    QString text() const;
    void setText(const QString& text);
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QPushButton* m_button;
};
