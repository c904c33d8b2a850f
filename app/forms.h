#pragma once

// The windows of the client, one instance each, created once at start-up in a fixed order and
// never destroyed. Other windows reach each other only through these.
#include "data/DataModule.h"

class TForm1;
class TForm23;

extern TForm1* Form1;
extern TForm23* Form23;

// Creates the main window (which creates the data module and the login window) and then the
// remaining windows, all hidden.
void createForms();
