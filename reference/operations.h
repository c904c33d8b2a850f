#pragma once

#include <optional>

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class QLineEdit;

// Операции
class TForm8 : public ListForm {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes. Whatever a
    // type pick changed is put back first.
    void showFromMenu();

    // An operation type as the operation editor shows and stores it.
    struct OperationType {
        int id = 0;
        QString caption;
    };
    // Opened by the operation editor to pick a type: the list in pick mode for `callerTag`;
    // returns the type chosen, or nothing when the user left without choosing.
    std::optional<OperationType> pickType(int callerTag);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addType();
    // "Изменить" of ordinary work, "Выбрать" of a type pick; a double click does the same.
    void editOrPick();
    void deleteType();

    std::optional<OperationType> m_picked;
};

// Ведение оераций
class TForm9 : public EditForm {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    // Opened by the type list for a new type. The description keeps its last text, as the
    // plant is used to.
    void openForAdding();
    // Opened by the type list for the type it stands on.
    void openForEditing(const Dataset& types);

protected:
    bool save() override;

private:
    qint64 m_typeId = 0;           // the type being changed
    QLineEdit* m_captionEdit;      // "Edit1": "Операция"
    QLineEdit* m_descriptionEdit;  // "Edit2": "Описание"
};
