#include "app/forms.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"

TForm1* Form1 = nullptr;
TForm23* Form23 = nullptr;

void createForms() {
    new TForm1;  // sets Form1 itself and creates DataModule6 and Form23
    // The remaining windows follow here in their start-up order as they are built.
}
