#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

enum class MsgIcon { Error, Question, Warning, Information };
enum class MsgButtons { Ok, YesNo };

// What a box would have shown; handed to a test responder instead of showing it.
struct MessageRecord {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    bool defaultNo = false;  // Enter answers No: a question whose Yes cannot be undone
};

// Every modal message of the client goes through here, so that the captions, icons and the
// Russian button texts stay the same everywhere and tests can answer the boxes.
class Messages {
public:
    using Responder = std::function<QMessageBox::StandardButton(const MessageRecord&)>;

    // Returns the button pressed: Ok, Yes or No (closing a Yes/No box counts as No). Enter
    // presses Yes, or No where `defaultNo`.
    static QMessageBox::StandardButton show(const QString& caption, const QString& text,
                                            MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                                            bool defaultNo = false);

    // "Ошибка", error icon, OK.
    static void error(const QString& text);
    // "Удаление", question icon, Yes/No; true on Yes. Enter answers No: a deleted row is gone.
    static bool confirmDelete(const QString& text = QStringLiteral("Удалить строку?"));
    // Yes/No with the given caption ("Запрос" for the ordering questions); true on Yes.
    // `defaultNo` for a question whose Yes cannot be undone or accepts a loss.
    static bool question(const QString& caption, const QString& text,
                         MsgIcon icon = MsgIcon::Question, bool defaultNo = false);
    // "Внимание", warning icon, OK.
    static void warning(const QString& text);
    // "Сообщение", information icon, OK.
    static void info(const QString& text);

    // While a responder is installed no box is shown; it gets each message and its answer is
    // returned as the pressed button. An empty function removes it.
    static void setResponder(Responder responder);
    static bool hasResponder();
};
