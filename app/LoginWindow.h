#pragma once

#include "ui/FormBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Авторизация
class TForm23 : public FormBase {
    Q_OBJECT
public:
    // The password box holds this code at start; keeping it logs in with the built-in account.
    static inline const QString presetCode = QStringLiteral("7391");
    static inline const QString builtInLogin = QStringLiteral("sys");
    static inline const QString builtInPassword = QStringLiteral("plumvex");
    // What a login the server refuses is told; the window stays for another try.
    static inline const QString wrongLoginText =
        QStringLiteral("Неверное имя пользователя или пароль.");

    // The first window and the application's main form: closing it ends the program. Creating
    // it connects the data module with the built-in account (or, where the data module is
    // opening that very connection already, its first activation makes sure it opened).
    explicit TForm23(QWidget* parent = nullptr);

    // After a version mismatch: ends the program in 5.5 s, also while the mismatch box still
    // waits for an answer.
    void endProgramSoon();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void connectBuiltInAccount();
    void confirmBuiltInAccount();
    void openBuiltInAccount(const QString& connectionString);
    void showBuildAndServer();
    void logIn();
    void applyStyle();

    QLineEdit* m_loginEdit;        // "Edit1": "Логин"
    QLineEdit* m_passwordEdit;     // "Edit2": "Пароль"
    QComboBox* m_styleBox;         // "ComboBox1": "Стиль"
    QLabel* m_serverLabel;         // "Label3": server and database from the command line
    QPushButton* m_logInButton;    // "Button1": "Вход"
    QPushButton* m_cancelButton;   // "Button2": "Отмена"
    QTimer* m_endTimer;            // "Timer1": 5.5 s after a version mismatch
    QString m_unconfirmedBuiltIn;  // the data module's opening of it, not looked at yet
    bool m_painted = false;
    bool m_activatedUnpainted = false;
};
