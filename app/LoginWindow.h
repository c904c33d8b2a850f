#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/ui/FormBase.h"

// "Авторизация": the first window and the application's main form; closing it ends the program.
class TForm23 : public FormBase {
    Q_OBJECT
public:
    // The password box holds this code at start; keeping it logs in with the built-in account.
    static inline const QString presetCode = QStringLiteral("7391");
    static inline const QString builtInLogin = QStringLiteral("sys");
    static inline const QString builtInPassword = QStringLiteral("plumvex");

    explicit TForm23(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // login
    QLineEdit* Edit2;  // password
    QComboBox* ComboBox1;  // style
    QLabel* Label3;        // server and database from the command line
    QPushButton* Button1;  // "Вход"
    QPushButton* Button2;  // "Отмена"
    QTimer* Timer1;        // ends the program 5.5 s after a version mismatch

    void FormCreate();
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void ComboBox1Change();
    void Timer1Timer();

    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
