/*
 * Holds the one pointer to each client window and builds those windows. createFirstForms builds
 * the main window, and createRemainingForms builds every other window once, in a fixed order, and
 * then connects the grids' history command to the history window. Start-up calls the two steps
 * separately so the login window can appear before the rest exist; createForms runs both in a row.
 */
#include "app/forms.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/history.h"
#include "production/current_production.h"
#include "production/demand.h"
#include "production/requests.h"
#include "production/reserve.h"
#include "purchasing/purchase_lines.h"
#include "purchasing/purchase_requests.h"
#include "reference/contractors.h"
#include "reference/departments.h"
#include "reference/items.h"
#include "reference/nomenclature.h"
#include "reference/operation_editor.h"
#include "reference/operations.h"
#include "reference/persons.h"
#include "reference/positions.h"
#include "reference/processes.h"
#include "reference/roles.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "shopfloor/journal.h"
#include "shopfloor/reports.h"
#include "shopfloor/time_grids.h"
#include "shopfloor/time_sheet.h"
#include "shopfloor/work_record.h"
#include "ui/DbGrid.h"
#include "warehouse/finished_goods.h"
#include "warehouse/issue.h"
#include "warehouse/movements.h"
#include "warehouse/production_receipts.h"
#include "warehouse/raw_stock.h"
#include "warehouse/receipt_lines.h"
#include "warehouse/receipts.h"
#include "warehouse/transfer.h"

// Each pointer stays null until its window is built. Form1 and Form23 are assigned while the main
// window is constructed. Every other pointer is assigned in createRemainingForms, so any code that
// reaches one of them before that call finds null.
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm5* Form5 = nullptr;
TForm14* Form14 = nullptr;
TForm19* Form19 = nullptr;
TForm26* Form26 = nullptr;
TForm27* Form27 = nullptr;
TForm28* Form28 = nullptr;
TForm29* Form29 = nullptr;
TForm30* Form30 = nullptr;
TForm31* Form31 = nullptr;
TForm32* Form32 = nullptr;
TForm34* Form34 = nullptr;
TForm35* Form35 = nullptr;
TForm36* Form36 = nullptr;
TForm37* Form37 = nullptr;
TForm38* Form38 = nullptr;
TForm39* Form39 = nullptr;
TForm40* Form40 = nullptr;
TForm58* Form58 = nullptr;
TForm59* Form59 = nullptr;
TForm60* Form60 = nullptr;
TForm61* Form61 = nullptr;
TForm62* Form62 = nullptr;
TForm63* Form63 = nullptr;
TForm65* Form65 = nullptr;
TForm66* Form66 = nullptr;
TForm41* Form41 = nullptr;
TForm42* Form42 = nullptr;
TForm43* Form43 = nullptr;
TForm44* Form44 = nullptr;
TForm46* Form46 = nullptr;
TForm47* Form47 = nullptr;
TForm48* Form48 = nullptr;
TForm50* Form50 = nullptr;
TForm51* Form51 = nullptr;
TForm53* Form53 = nullptr;
TForm54* Form54 = nullptr;
TForm67* Form67 = nullptr;
TForm68* Form68 = nullptr;
TForm69* Form69 = nullptr;
TForm70* Form70 = nullptr;
TForm71* Form71 = nullptr;
TForm72* Form72 = nullptr;
TForm73* Form73 = nullptr;
TForm74* Form74 = nullptr;
TForm78* Form78 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm7* Form7 = nullptr;
TForm8* Form8 = nullptr;
TForm9* Form9 = nullptr;
TForm10* Form10 = nullptr;
TForm23* Form23 = nullptr;
TForm33* Form33 = nullptr;
TForm303* Form303 = nullptr;
TForm11* Form11 = nullptr;
TForm45* Form45 = nullptr;
TForm18* Form18 = nullptr;
TForm81* Form81 = nullptr;

void createForms() {
    createFirstForms();
    createRemainingForms();
}

void createFirstForms() {
    new TForm1;  // sets Form1 itself and creates DataModule6 and Form23
}

void createRemainingForms() {
    // The flag is set before any window is built. A call made while the windows are still being
    // created therefore returns at once instead of building them a second time. It also lets the
    // login window call this freely before it opens the main window.
    static bool created = false;
    if (created) return;
    created = true;
    // The remaining windows in their start-up order.
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form5 = new TForm5;
    Form7 = new TForm7;
    Form8 = new TForm8;
    Form9 = new TForm9;
    Form10 = new TForm10;
    Form11 = new TForm11;
    Form18 = new TForm18;
    Form19 = new TForm19;
    Form14 = new TForm14;
    Form26 = new TForm26;
    Form27 = new TForm27;
    Form28 = new TForm28;
    Form29 = new TForm29;
    Form30 = new TForm30;
    Form31 = new TForm31;
    Form32 = new TForm32;
    Form33 = new TForm33;
    Form34 = new TForm34;
    Form35 = new TForm35;
    Form36 = new TForm36;
    Form37 = new TForm37;
    Form38 = new TForm38;
    Form39 = new TForm39;
    Form40 = new TForm40;
    Form41 = new TForm41;
    Form42 = new TForm42;
    Form43 = new TForm43;
    Form44 = new TForm44;
    Form45 = new TForm45;
    Form46 = new TForm46;
    Form47 = new TForm47;
    Form48 = new TForm48;
    Form50 = new TForm50;
    Form51 = new TForm51;
    Form303 = new TForm303;
    Form53 = new TForm53;
    Form54 = new TForm54;
    Form58 = new TForm58;
    Form59 = new TForm59;
    Form60 = new TForm60;
    Form61 = new TForm61;
    Form62 = new TForm62;
    Form63 = new TForm63;
    Form65 = new TForm65;
    Form66 = new TForm66;
    Form67 = new TForm67;
    Form68 = new TForm68;
    Form69 = new TForm69;
    Form70 = new TForm70;
    Form71 = new TForm71;
    Form72 = new TForm72;
    Form73 = new TForm73;
    Form74 = new TForm74;
    Form78 = new TForm78;
    // Not one of the plant's numbered screens of old: the history of changes, the next number.
    Form81 = new TForm81;
    // This comes after Form81 is assigned. The opener reads the global Form81 each time a grid
    // asks for a row's history, so it must not run before the window exists.
    installRowHistory();
}

void installRowHistory() {
    // A grid passes its table name, the row's key and its columns. The opener shows that single
    // row with no lines table. The row's caption is "Запись", and the field titles come from the
    // grid's own column titles.
    DbGrid::setHistoryOpener(
        [](const QString& table, const QString& key, const QList<GridColumn>& columns) {
            Form81->showRow({table, QStringLiteral("Запись"), TForm81::titlesOf(columns)}, key);
        });
}
