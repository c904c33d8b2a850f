#pragma once

class QApplication;

// From a bare application object to a running client: the remembered style, every window
// created, the login window shown, the event loop. Returns the process's exit code.
int startClient(QApplication& app);

// Qt's own texts in Russian: standard buttons, the file dialog, the print preview. Without the
// translation files on the workstation they stay English; returns whether they were found.
bool loadQtTranslations();
