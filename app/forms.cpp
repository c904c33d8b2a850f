#include "app/forms.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"

TForm1* Form1 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm7* Form7 = nullptr;
TForm8* Form8 = nullptr;
TForm9* Form9 = nullptr;
TForm10* Form10 = nullptr;
TForm23* Form23 = nullptr;
TForm33* Form33 = nullptr;
TForm303* Form303 = nullptr;

void createForms() {
    new TForm1;  // sets Form1 itself and creates DataModule6 and Form23
    // The remaining windows follow here in their start-up order as they are built.
}
