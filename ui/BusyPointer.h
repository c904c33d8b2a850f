#pragma once

// Shows the wait pointer while the data layer waits on the server (feedback::BusyScope), and
// puts the data layer's notices in the "Сообщение" box. Installed once for the process.
void installDataFeedback();
