#pragma once

#include <QByteArray>

#include "app/LoginRights.h"

// Who logged in, kept for the rest of the process. The production journal reads the login and
// password (it reconnects brigade lookups with them), the selected shift and the rights.
struct LoginSession {
    QByteArray user_login;
    QByteArray user_password;
    int cur_smena = 0;
    LoginRights rights;
};

extern LoginSession loginSession;
