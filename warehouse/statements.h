#pragma once

#include <QString>

class Dataset;

// What the stock windows' actions share. Their statements run one by one on the data module's
// connection inside the action's transaction.

// Runs one built statement; returns the number of rows it changed (a conditional update that
// finds its row already changed elsewhere gives 0).
qint64 runStatement(const QString& statement);

// Opens a query of the window afresh (closed first, so it reads the rows as they are now).
void reopenQuery(Dataset& query);
