#pragma once

class QApplication;

// From a bare application object to a running client: the remembered style, every window
// created, the login window shown, the event loop. Returns the process's exit code.
int startClient(QApplication& app);
