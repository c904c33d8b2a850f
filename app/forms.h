#pragma once

// The windows of the client, one instance each, created once at start-up in a fixed order and
// never destroyed. Other windows reach each other only through these.
#include "data/DataModule.h"

class TForm1;
class TForm2;
class TForm5;
class TForm14;
class TForm19;
class TForm26;
class TForm27;
class TForm28;
class TForm29;
class TForm30;
class TForm31;
class TForm32;
class TForm34;
class TForm35;
class TForm36;
class TForm37;
class TForm38;
class TForm39;
class TForm40;
class TForm58;
class TForm59;
class TForm60;
class TForm61;
class TForm62;
class TForm63;
class TForm65;
class TForm66;
class TForm41;
class TForm42;
class TForm43;
class TForm44;
class TForm46;
class TForm47;
class TForm48;
class TForm50;
class TForm51;
class TForm53;
class TForm54;
class TForm67;
class TForm68;
class TForm69;
class TForm70;
class TForm71;
class TForm72;
class TForm73;
class TForm74;
class TForm78;
class TForm3;
class TForm4;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm45;
class TForm18;
class TForm23;
class TForm33;
class TForm303;
class TForm81;

extern TForm1* Form1;
extern TForm2* Form2;
extern TForm5* Form5;
extern TForm14* Form14;
extern TForm19* Form19;
extern TForm26* Form26;
extern TForm27* Form27;
extern TForm28* Form28;
extern TForm29* Form29;
extern TForm30* Form30;
extern TForm31* Form31;
extern TForm32* Form32;
extern TForm34* Form34;
extern TForm35* Form35;
extern TForm36* Form36;
extern TForm37* Form37;
extern TForm38* Form38;
extern TForm39* Form39;
extern TForm40* Form40;
extern TForm58* Form58;
extern TForm59* Form59;
extern TForm60* Form60;
extern TForm61* Form61;
extern TForm62* Form62;
extern TForm63* Form63;
extern TForm65* Form65;
extern TForm66* Form66;
extern TForm41* Form41;
extern TForm42* Form42;
extern TForm43* Form43;
extern TForm44* Form44;
extern TForm46* Form46;
extern TForm47* Form47;
extern TForm48* Form48;
extern TForm50* Form50;
extern TForm51* Form51;
extern TForm53* Form53;
extern TForm54* Form54;
extern TForm67* Form67;
extern TForm68* Form68;
extern TForm69* Form69;
extern TForm70* Form70;
extern TForm71* Form71;
extern TForm72* Form72;
extern TForm73* Form73;
extern TForm74* Form74;
extern TForm78* Form78;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm7* Form7;
extern TForm8* Form8;
extern TForm9* Form9;
extern TForm10* Form10;
extern TForm11* Form11;
extern TForm45* Form45;
extern TForm18* Form18;
extern TForm23* Form23;
extern TForm33* Form33;
extern TForm303* Form303;
extern TForm81* Form81;

// Creates the main window (which creates the data module and the login window) and then the
// remaining windows, all hidden.
void createForms();
// The same in two steps, so that start-up can show the login window before the others exist:
// the main window, data module and login window; then every other window, once (later calls do
// nothing, so the login can make sure of them before it opens the main window).
void createFirstForms();
void createRemainingForms();
// The grids' "История изменений" opens the history window (createRemainingForms does this;
// tests that make their windows one by one call it themselves).
void installRowHistory();
