#pragma once

class QApplication;

// From a bare application object to a running client: the remembered style, every window
// created, the login window shown, the event loop. Returns the process's exit code.
int startClient(QApplication& app);

// Qt's own texts in Russian: standard buttons, the file dialog, the print preview. Without the
// translation files on the workstation they stay English; returns whether they were found.
bool loadQtTranslations();

// How the C library treats freed memory in this program, which reads a large list now and then:
// what a closed list used goes back to the system instead of staying with the process for good.
// Called first thing at start.
void returnFreedMemory();
