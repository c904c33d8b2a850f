#pragma once

// The windows of the client, one instance each, created once at start-up in a fixed order and
// never destroyed. Other windows reach each other only through these.
#include "data/DataModule.h"

class TForm1;
class TForm3;
class TForm4;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm23;
class TForm33;
class TForm303;

extern TForm1* Form1;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm7* Form7;
extern TForm8* Form8;
extern TForm9* Form9;
extern TForm10* Form10;
extern TForm23* Form23;
extern TForm33* Form33;
extern TForm303* Form303;

// Creates the main window (which creates the data module and the login window) and then the
// remaining windows, all hidden.
void createForms();
