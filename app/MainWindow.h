#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/ui/FormBase.h"

// "ORVEL.ERP": the hub of the client; every window is reached from its menu.
class TForm1 : public FormBase {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // This client's build, recomputed by every version check.
    int build_date = 0;  // yyyymmdd
    int build_time = 0;  // seconds since midnight

    QMenuBar* MainMenu1;
    QTimer* Timer1;  // version check every 30 s
    QLabel* Image1;  // Esc closes the window: a dialog's own cancel key

    QMenu* N2;   // "Справочники"
    QMenu* N29;  // "Снабжение"
    QMenu* N13;  // "Склады"
    QMenu* N18;  // "Производство"
    QMenu* N16;  // "Маркетинг"
    QMenu* N12;  // "База"
    QAction* N5;  // "Выход"

    QAction *N19, *N1, *N8, *N21, *N24, *N9, *N3, *N6, *N4, *N20;
    QAction *N30, *N31;
    QAction *N15, *N14, *N33;
    QAction *N25, *N26, *N27;
    QAction *N17, *N32, *N34;
    QAction* N28;

    void FormCreate();
    void N19Click();
    void N8Click();
    void N21Click();
    void N24Click();
    void N9Click();
    void N20Click();
    void N1Click();
    void N3Click();
    void N17Click();
    void N4Click();
    void N6Click();
    void N28Click();
    void N5Click();
    void Timer1Timer();
};
