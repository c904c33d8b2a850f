/*
 * Thin helpers over the data module's connection that run statements and reopen queries.
 */
#include "warehouse/statements.h"

#include "data/Command.h"
#include "data/DataModule.h"

qint64 runStatement(const QString& statement) {
    // A new command is made on each call, and its changed-row count becomes the result.
    Command command(&DataModule6->ADO_DB);
    command.setCommandText(statement);
    command.execute();
    return command.rowsAffected();
}

void reopenQuery(Dataset& query) {
    query.close();
    query.open();
}
